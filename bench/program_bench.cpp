// The whole program on large inputs: one Standard preview and one save of a
// generated package, run by the program's own pages offscreen, beside the
// engine alone on the same input (extraction, tag scan, pruning, run
// extraction and the HTML rendering, without any window). Each run is a
// child process of its own, so its peak memory (maximum resident set) and
// wall time are its own. With --advanced the program also runs an Advanced
// preview and save of each input, shown against its Standard run.
//
//   program_bench [--heavy | --case NAME] [--runs N] [--advanced] [--keep] [FOLDER]
//
// FOLDER (default /tmp/program-bench) holds the generated packages, the
// work folders and the saves; it is emptied at the end unless --keep is
// given (to profile a child: program_bench --program-child PACKAGE WORK
// [advanced]). Cases:
//   part100   a 100 MB document part of formatted paragraphs and tables
//   pics1000, pics2000, pics4000   that many tiny pictures (any count: picsN)
//   citedN    N tiny pictures, each shown by a paragraph of its own through
//             its own relationship (a photo report)
//   run900    one run of 900 MB          (heavy: only with --heavy or --case)
//   pic4g     a 4 GB picture of zeros    (heavy: only with --heavy or --case)
// The heavy cases need several GB of memory on the baseline build; run them
// alone. The light cases run three times each: the row gives the shortest
// wall time and the highest peak memory.
#include <algorithm>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "PictureMarkup.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/CVeskaroDlg.h"
#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"

using namespace platform;

// The program's embedded resources (pages, busy page, template package).
static void InitResources() { Q_INIT_RESOURCE(app_resources); }

namespace {

// ---- Generated packages, streamed through minizip -------------------------

// Writes one entry from chunks that `next` fills until it returns false.
bool AddStreamed(zipFile zip, const char* name, int method, const std::function<bool(std::string&)>& next) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method, method ? 6 : 0, 1) != ZIP_OK)
        return false;
    std::string chunk;
    while (next(chunk))
        if (zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(chunk.size())) != ZIP_OK) return false;
    return zipCloseFileInZip(zip) == ZIP_OK;
}

bool AddBytes(zipFile zip, const char* name, const std::string& bytes, int method = Z_DEFLATED) {
    bool done = false;
    return AddStreamed(zip, name, method, [&](std::string& chunk) {
        if (done) return false;
        chunk = bytes;
        return done = true;
    });
}

const char kDocStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const char kDocEnd[] = "<w:sectPr/></w:body></w:document>";
const char kContentTypes[] =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";

// Document part generators: each gives the body's XML in chunks.
std::function<bool(std::string&)> FormattedBody(std::size_t bytes) {
    auto written = std::make_shared<std::size_t>(0);
    auto n = std::make_shared<int>(0);
    return [=](std::string& chunk) {
        if (*written >= bytes) return false;
        chunk.clear();
        if (*written == 0) chunk += kDocStart;
        while (chunk.size() < (1 << 20)) {
            const int i = (*n)++;
            if (i % 25 == 24) {
                chunk += "<w:tbl>";
                for (int r = 0; r < 3; ++r) {
                    chunk += "<w:tr>";
                    for (int c = 0; c < 3; ++c)
                        chunk += "<w:tc><w:p><w:r><w:t>Cell " + std::to_string(r) + "." + std::to_string(c) +
                                 " of table " + std::to_string(i) + "</w:t></w:r></w:p></w:tc>";
                    chunk += "</w:tr>";
                }
                chunk += "</w:tbl>";
            } else {
                chunk += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\"/>"
                         "<w:b/><w:color w:val=\"1F3864\"/><w:sz w:val=\"24\"/></w:rPr><w:t>Heading " +
                         std::to_string(i) +
                         "</w:t></w:r><w:r><w:rPr><w:i/><w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">"
                         "Ordinary words of a paragraph, long enough to wrap once or twice in the page, with "
                         "a second sentence that says nothing new.</w:t></w:r></w:p>";
            }
        }
        *written += chunk.size();
        if (*written >= bytes) chunk += kDocEnd;
        return true;
    };
}

std::function<bool(std::string&)> OneRunBody(std::size_t textBytes) {
    auto written = std::make_shared<std::size_t>(0);
    auto stage = std::make_shared<int>(0);
    return [=](std::string& chunk) {
        if (*stage == 0) {
            chunk = std::string(kDocStart) + "<w:p><w:r><w:t>";
            *stage = 1;
            return true;
        }
        if (*stage == 1) {
            static const std::string words = [] {
                std::string w;
                while (w.size() < (1 << 20)) w += "lorem ipsum dolor sit amet ";
                return w.substr(0, 1 << 20);
            }();
            chunk = words.substr(0, std::min<std::size_t>(words.size(), textBytes - *written));
            *written += chunk.size();
            if (*written >= textBytes) *stage = 2;
            return true;
        }
        if (*stage == 2) {
            chunk = std::string("</w:t></w:r></w:p>") + kDocEnd;
            *stage = 3;
            return true;
        }
        return false;
    };
}

std::string TinyPng(int i) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string Be32(std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG signature and header that declare 60,000 x 60,000 pixels (14.4 GB
// once decoded), then image data of zeros up to `bytes`.
std::function<bool(std::string&)> ZeroPicture(std::uint64_t bytes) {
    auto written = std::make_shared<std::uint64_t>(0);
    return [=](std::string& chunk) {
        if (*written >= bytes) return false;
        if (*written == 0) {
            const std::string header = "IHDR" + Be32(60000) + Be32(60000) + std::string("\x08\x06\0\0\0", 5);
            const auto crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
            // An image-data chunk follows; its zeros run to the file's end.
            chunk = "\x89PNG\r\n\x1a\n" + Be32(13) + header + Be32(static_cast<std::uint32_t>(crc)) +
                    Be32(0x7FFFFFFF) + "IDAT";
        } else {
            chunk.assign(std::min<std::uint64_t>(8 << 20, bytes - *written), '\0');
        }
        *written += chunk.size();
        return true;
    };
}

bool MakePackage(const std::string& name, const std::string& path) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = AddBytes(zip, "[Content_Types].xml", kContentTypes);
    if (name == "part100") {
        ok = ok && AddStreamed(zip, "word/document.xml", Z_DEFLATED, FormattedBody(std::size_t(100) << 20));
    } else if (name == "run900") {
        ok = ok && AddStreamed(zip, "word/document.xml", Z_DEFLATED, OneRunBody(std::size_t(900) << 20));
    } else if (name.rfind("pics", 0) == 0) {
        const int count = std::atoi(name.c_str() + 4);
        ok = ok && AddBytes(zip, "word/document.xml",
                            std::string(kDocStart) + "<w:p><w:r><w:t>Pictures</w:t></w:r></w:p>" + kDocEnd);
        for (int i = 1; ok && i <= count; ++i)
            ok = AddBytes(zip, ("word/media/image" + std::to_string(i) + ".png").c_str(), TinyPng(i), 0);
    } else if (name.rfind("cited", 0) == 0) {
        const int count = std::atoi(name.c_str() + 5);
        std::string document = kPictureDocumentStart + TextParagraph("A photo report");
        std::string rels = kRelationshipsStart;
        for (int i = 1; ok && i <= count; ++i) {
            const std::string n = std::to_string(i);
            document += PictureParagraph(i, "rId" + n);
            rels += ImageRelationship("rId" + n, i);
            ok = AddBytes(zip, ("word/media/image" + n + ".png").c_str(), TinyPng(i), 0);
        }
        ok = ok && AddBytes(zip, "word/document.xml", document + kPictureDocumentEnd) &&
             AddBytes(zip, "word/_rels/document.xml.rels", rels + kRelationshipsEnd);
    } else if (name == "pic4g") {
        ok = ok && AddBytes(zip, "word/document.xml",
                            std::string(kDocStart) + "<w:p><w:r><w:t>One picture</w:t></w:r></w:p>" + kDocEnd);
        ok = ok && AddStreamed(zip, "word/media/image1.png", Z_DEFLATED, ZeroPicture(4000000000ull));
    } else {
        ok = false;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// ---- The two children -----------------------------------------------------

// The engine alone: what the Standard preview's steps do without a window.
int RunEngine(const std::string& input, const std::string& folder) {
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    const std::string package = folder + "/engine";
    core::MakeDirectories(package);
    Zip zip;
    zip.ExtractAll(input, package + "/");
    int ok = 0;
    {
        CDocxParser engine;
        if (engine.OpenDocumentXml(package + "/word/document.xml") == 1) {
            if (engine.ScanTags() == 1) {
                engine.PruneTableTags();
                engine.ExtractRuns();
            }
            ok = engine.MemoryBudgetExceeded() ? 2 : WriteHtmlPreview(engine, package + "/output.html");
        }
    }
    core::RemoveTree(package);
    return ok == 1 ? 0 : ok == 2 ? 2 : 1;
}

// Answers every box: Yes, or OK.
class YesSeam : public ui::DialogSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        const bool yesNo = (request.type & 0x0F) == ui::MB_YESNO;
        return ui::MessageBoxAnswer{yesNo ? ui::IDYES : ui::IDOK, false};
    }
};

// Runs the event loop until the worker has ended.
void WaitFor(ui::WorkerTracker& worker) {
    worker.WaitForEnd();
    QCoreApplication::processEvents();
}

// The program: the start page, the recovery-mode page, a preview of input
// in the given mode, then its save page saving into folder/saved.
int RunProgram(int argc, char** argv, const std::string& input, const std::string& folder, int recoveryMode) {
    ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitResources();
    ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss"));
    YesSeam seam;
    ui::InstallDialogSeam(&seam);
    int result = 1;
    {
        CVeskaroApp theApp;
        theApp.m_nFileMode = FILE_MODE_SINGLE;
        theApp.m_nRecoveryMode = recoveryMode;
        theApp.m_strSelectedFile = input;
        CVeskaroDlg start;
        start.Create();
        auto* mode = new CKestrinRecoveryModeDlg(&start);
        mode->Create();
        auto* preview = new CKestrinFilePreviewDlg(mode);
        mode->m_pFilePreviewDlg = preview;
        preview->Create();
        preview->ShowWindow(ui::SW_SHOW);
        QElapsedTimer phase;
        phase.start();
        WaitFor(preview->Worker());
        std::fprintf(stderr, "  preview %.2f s", phase.nsecsElapsed() / 1e9);
        phase.restart();
        preview->OnNext();
        if (CKestrinSaveFilesDlg* save = preview->m_pSaveFilesDlg) {
            const std::string saved = folder + "/saved";
            core::MakeDirectories(saved);
            save->Edit(CKestrinSaveFilesDlg::IDC_DESTINATION)->setText(QString::fromStdString(saved));
            save->Button(CKestrinSaveFilesDlg::IDC_SAVE)->click();
            WaitFor(save->Worker());
            std::fprintf(stderr, ", save %.2f s\n", phase.nsecsElapsed() / 1e9);
            result = 0;
        }
        preview->WaitForWorkers();
        delete preview->m_pSaveFilesDlg;
        mode->m_pFilePreviewDlg = nullptr;
        delete preview;
        delete mode;
    }
    ui::InstallDialogSeam(nullptr);
    return result;
}

// ---- The parent ------------------------------------------------------------

bool Succeeded(int status) { return status == 0; }

std::string Outcome(int status) {
    if (status == 0) return "ok";
    if (status == 2) return "too large";
    if (status > 128) return "signal " + std::to_string(status - 128);
    return "exit " + std::to_string(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--engine-child") == 0) return RunEngine(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--program-child") == 0)
        return RunProgram(1, argv, argv[2], argv[3], argc >= 5 ? RECOVERY_ADVANCED : RECOVERY_STANDARD);

    std::vector<std::string> cases{"part100", "pics1000", "pics2000", "pics4000"};
    std::string folder = "/tmp/program-bench";
    int runsGiven = 0;  // 0: three for the light cases, one for the heavy ones
    bool advanced = false;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--heavy") {
            cases = {"run900", "pic4g"};
        } else if (arg == "--case" && i + 1 < argc) {
            cases = {argv[++i]};
        } else if (arg == "--advanced") {
            advanced = true;
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            runsGiven = std::max(1, std::atoi(argv[++i]));
        } else {
            folder = arg;
        }
    }
    {
        // The generator draws its pictures with Qt.
        int zero = 0;
        QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication generator(zero, argv);
        core::RemoveTree(folder);
        core::MakeDirectories(folder);
        for (const std::string& name : cases)
            if (!MakePackage(name, folder + "/" + name + ".docx")) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
    }
    std::printf("%-9s %9s %10s %9s %10s %8s %8s  %s\n", "case", "engine s", "engine MB", "program s", "program MB",
                "time x", "memory x", "outcome (engine / program)");
    std::fflush(stdout);
    for (const std::string& name : cases) {
        const std::string input = folder + "/" + name + ".docx";
        const std::string work = folder + "/" + name;
        core::MakeDirectories(work);
        // The light cases are run three times each (best time, highest
        // peak); the heavy ones once.
        const int runs = runsGiven > 0 ? runsGiven : (name == "run900" || name == "pic4g") ? 1 : 3;
        const ChildRun engine = BestOf(runs, {"--engine-child", input, work}, Succeeded);
        const ChildRun program = BestOf(runs, {"--program-child", input, work}, Succeeded);
        std::printf("%-9s %9.2f %10.0f %9.2f %10.0f %8.1f %8.1f  %s / %s\n", name.c_str(), engine.seconds,
                    engine.peakMB, program.seconds, program.peakMB, program.seconds / engine.seconds,
                    program.peakMB / engine.peakMB, Outcome(engine.status).c_str(), Outcome(program.status).c_str());
        std::fflush(stdout);
        if (advanced) {
            const ChildRun adv = BestOf(runs, {"--program-child", input, work, "advanced"}, Succeeded);
            std::printf("%-9s %9s %10s %9.2f %10.0f %8.1f %8.1f  program Advanced / program Standard: %s\n", "",
                        "", "", adv.seconds, adv.peakMB, adv.seconds / program.seconds, adv.peakMB / program.peakMB,
                        Outcome(adv.status).c_str());
            std::fflush(stdout);
        }
        core::RemoveTree(work);
        if (!keep) core::RemoveTree(input);
    }
    if (!keep) core::RemoveTree(folder);
    return 0;
}
