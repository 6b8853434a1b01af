// A Qt generic plugin that tests load into the real program to play its
// user (QT_PLUGIN_PATH naming the folder above "generic",
// QT_QPA_GENERIC_PLUGINS=pagedriver). Not part of the program.
//
// It reads its script from the environment:
//   PAGE_DRIVER_PRESS  control ids to press in turn, comma-separated, each on
//                      whichever visible window has it; an entry "id=text"
//                      types text into that edit instead;
//   PAGE_DRIVER_GO     a file: nothing is pressed until it exists (the
//                      driver logs "ready" once the first control is there);
//   PAGE_DRIVER_LOG    a file to which it appends what it saw and did.
// Every message box is answered Yes, or OK when it has no Yes; every file
// dialog is cancelled.
#include <QAbstractButton>
#include <functional>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QTimer>

namespace {

class PageDriver : public QObject {
public:
    PageDriver() {
        m_log.setFileName(qEnvironmentVariable("PAGE_DRIVER_LOG"));
        if (!m_log.fileName().isEmpty()) m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        m_presses = qEnvironmentVariable("PAGE_DRIVER_PRESS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        m_go = qEnvironmentVariable("PAGE_DRIVER_GO");
        connect(&m_timer, &QTimer::timeout, this, &PageDriver::Step);
        m_timer.start(20);
    }

private:
    void Log(const QString& line) {
        if (m_log.isOpen()) m_log.write((line + QLatin1Char('\n')).toUtf8());
    }

    // Runs action from the event loop rather than inside this timer's
    // handler, so that a modal run it starts is served by later steps.
    void Later(QObject* target, std::function<void()> action) {
        m_pending = true;
        QTimer::singleShot(0, target, [this, action] {
            m_pending = false;
            action();
        });
    }

    // False (after logging "ready" once) while the go file is awaited.
    bool Go() {
        if (m_go.isEmpty() || QFile::exists(m_go)) return true;
        if (!m_saidReady) Log(QStringLiteral("ready"));
        m_saidReady = true;
        return false;
    }

    void Step() {
        if (m_pending) return;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (!window->isVisible()) continue;
            if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
                Log(QStringLiteral("file dialog"));
                Later(dialog, [dialog] { dialog->reject(); });
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                QAbstractButton* answer = box->button(QMessageBox::Yes);
                if (!answer) answer = box->button(QMessageBox::Ok);
                if (!answer) continue;
                Log(QStringLiteral("box ") + box->text());
                Later(answer, [answer] { answer->click(); });
                return;
            }
        }
        if (m_presses.isEmpty()) return;
        const int equals = m_presses.first().indexOf(QLatin1Char('='));
        const int id = m_presses.first().left(equals).toInt();
        if (equals >= 0) {
            const QString text = m_presses.first().mid(equals + 1);
            for (QWidget* window : windows) {
                if (!window->isVisible()) continue;
                for (QLineEdit* edit : window->findChildren<QLineEdit*>())
                    if (edit->property("controlId").toInt() == id && edit->isVisible() && edit->isEnabled()) {
                        if (!Go()) return;
                        Log(QStringLiteral("type %1").arg(id));
                        m_presses.removeFirst();
                        edit->setText(text);
                        return;
                    }
            }
            return;
        }
        QAbstractButton* target = nullptr;
        for (QWidget* window : windows) {
            if (!window->isVisible()) continue;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (button->property("controlId").toInt() == id && button->isVisible() && button->isEnabled())
                    target = button;
        }
        if (!target || !Go()) return;
        Log(QStringLiteral("press %1").arg(m_presses.takeFirst().toInt()));
        Later(target, [target] { target->click(); });
    }

    QFile m_log;
    QStringList m_presses;
    QString m_go;
    QTimer m_timer;
    bool m_pending = false;
    bool m_saidReady = false;
};

}  // namespace

class PageDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "page_driver.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("pagedriver"), Qt::CaseInsensitive) == 0 ? new PageDriver : nullptr;
    }
};

#include "PageDriverPlugin.moc"
