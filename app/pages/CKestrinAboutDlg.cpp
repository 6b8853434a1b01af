#include "app/pages/CKestrinAboutDlg.h"

#include <QLabel>

#include "app/texts/AppTexts.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {
enum : int {
    IDOK_BUTTON = 1,
    IDC_SUPPORT = 1003,
    IDC_SALES = 1010,
    IDC_WEB = 1081,
    IDC_RIGHTS = 1026,
    IDC_TITLE = 1028,
};
constexpr int IDB_OK = 161;
}  // namespace

CKestrinAboutDlg::CKestrinAboutDlg() : TemplateDialog(IDD, nullptr) {
    // Arial-like, semi-bold, in lines 15 pixels high: 15 pixels is the
    // font's cell (ascent plus descent), which in Arial is a 13-pixel em,
    // and Qt's pixel size sets the em.
    m_font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    m_font.setPixelSize(13);
    m_font.setWeight(QFont::DemiBold);
    m_font.setStyleHint(QFont::SansSerif);
    setWindowModality(Qt::ApplicationModal);
}

bool CKestrinAboutDlg::OnInitDialog() {
    for (int id : {IDC_WEB, IDC_SUPPORT, IDC_SALES})
        if (QWidget* address = GetDlgItem(id)) address->setObjectName(QStringLiteral("addressButton"));
    if (ui::KitButton* ok = Button(IDOK_BUTTON)) {
        ok->SetImage(IDB_OK, 0, 0);
        ok->SetTooltip("OK");
    }
    if (QLabel* rights = Static(IDC_RIGHTS)) {
        rights->setText(QString::fromUtf8(app::kRightsLine));
        rights->setFont(m_font);
    }
    if (QLabel* title = Static(IDC_TITLE)) {
        title->setText(QString::fromUtf8(app::kAppCaption));
        title->setFont(m_font);
    }
    return true;
}

void CKestrinAboutDlg::OnCommand(int id) {
    // The three address buttons do nothing when pressed.
    if (id == IDOK_BUTTON) EndDialog(ui::IDOK);
    if (id == ui::IDCANCEL) EndDialog(ui::IDCANCEL);
}
