// The embedded busy page: an MHTML document whose HTML part shows, centred,
// the animated picture that its second part carries.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <map>
#include <vector>

#include "app/workfolder/WorkFolderNames.h"

namespace {

// One MIME entity: headers by name, where a repeated name keeps its last value, and the text after
// the empty line.
struct MimePart {
    std::map<std::string, std::string> headers;
    std::string body;
};

// Reads the embedded resource; when it cannot be opened the failed expectation is recorded and an
// empty string comes back.
std::string BusyPage() {
    QFile file(QString::fromLatin1(app::kBusyPageResource));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Headers up to the first empty line, then the body.
MimePart ParsePart(const std::string& text) {
    // Each line must end in CRLF; a line without ": " is passed over and adds no header.
    MimePart part;
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = text.find("\r\n", pos);
        // An empty line (end == pos) ends the headers and the body is all that follows; with no
        // empty line the body is empty. "A: 1\r\n\r\nbody" gives header A = "1" and body "body".
        if (end == std::string::npos || end == pos) {
            part.body = end == std::string::npos ? "" : text.substr(end + 2);
            return part;
        }
        std::string line = text.substr(pos, end - pos);
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos) part.headers[line.substr(0, colon)] = line.substr(colon + 2);
        pos = end + 2;
    }
}

// The text after the first from up to the next to. With no from it is empty; with no to, npos -
// start is still past the end, so it runs to the end of text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos) return {};
    start += from.size();
    return text.substr(start, text.find(to, start) - start);
}

struct GifFacts {
    // loops stays -1 when no NETSCAPE2.0 block is found; globalColours stays 0 without a global
    // colour table.
    int width = 0, height = 0, globalColours = 0, loops = -1;
    struct Frame {
        // Disposal method, delay, transparent index (or -1 when none is flagged) and the area the
        // frame redraws.
        int disposal, delay, transparent;
        QRect rect;
    };
    std::vector<Frame> frames;
};

// Walks the blocks of a GIF89a stream; false when it is malformed.
bool ReadGifFacts(const std::string& gif, GifFacts& facts) {
    // Reads past the end give 0, which ends a sub-block walk instead of reading out of range.
    auto byte = [&](std::size_t i) { return i < gif.size() ? static_cast<unsigned char>(gif[i]) : 0; };
    // GIF stores 16-bit values low byte first.
    auto u16 = [&](std::size_t i) { return byte(i) | (byte(i + 1) << 8); };
    if (gif.compare(0, 6, "GIF89a") != 0) return false;
    facts.width = u16(6);
    facts.height = u16(8);
    // Bit 7 of the screen's packed byte flags a global colour table of 2 << n entries, with n in
    // the low three bits; n = 7 gives 256.
    if (byte(10) & 0x80) facts.globalColours = 2 << (byte(10) & 7);
    // Blocks begin after the 6-byte signature, the 7-byte screen descriptor and 3 bytes per
    // colour: 13 + 768 = 781 with 256 colours.
    std::size_t pos = 13 + 3 * static_cast<std::size_t>(facts.globalColours);
    // Skips the length-prefixed data sub-blocks and the zero byte that ends them.
    auto skipSubBlocks = [&] {
        while (pos < gif.size() && byte(pos) != 0) pos += 1 + byte(pos);
        ++pos;
    };
    // A graphic control block's values go to the next image descriptor; a frame without one gets
    // disposal 0, delay 0 and no transparency.
    GifFacts::Frame pending{0, 0, -1, {}};
    while (pos < gif.size()) {
        unsigned char kind = byte(pos);
        // 0x3B is the trailer; the stream counts as well formed only when it is the very last
        // byte.
        if (kind == 0x3B) return pos + 1 == gif.size();
        // Graphic control extension: bits 2 to 4 of the packed byte give the disposal method, bit
        // 0 flags the transparent index at pos + 6, and the delay sits at pos + 4.
        if (kind == 0x21 && byte(pos + 1) == 0xF9) {
            pending = {(byte(pos + 3) >> 2) & 7, u16(pos + 4),
                       (byte(pos + 3) & 1) ? byte(pos + 6) : -1, {}};
            pos += 2;
            skipSubBlocks();
        } else if (kind == 0x21 && byte(pos + 1) == 0xFF) {
            // Application extension: the identifier starts at pos + 3 and the loop count follows
            // the sub-block's length and id bytes, at pos + 16.
            if (gif.compare(pos + 3, 11, "NETSCAPE2.0") == 0) facts.loops = u16(pos + 16);
            pos += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {
            // Image descriptor: left, top, width and height of the area this frame redraws.
            pending.rect = QRect(u16(pos + 1), u16(pos + 3), u16(pos + 5), u16(pos + 7));
            if (byte(pos + 9) & 0x80) return false;  // no local colour tables here
            facts.frames.push_back(pending);
            // Ten descriptor bytes and one LZW code size byte come before the image data
            // sub-blocks.
            pos += 11;  // descriptor and LZW code size
            skipSubBlocks();
        } else {
            return false;
        }
    }
    // Running out of bytes before a trailer counts as malformed.
    return false;
}

}  // namespace

TEST(BusyPage, IsAnMhtmlDocumentWithCrLfLinesAndTwoParts) {
    std::string page = BusyPage();
    ASSERT_FALSE(page.empty());
    // Every LF must follow a CR and every CR must come before an LF, so every line break in the
    // page is CRLF.
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\n') {
            ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "bare LF at " << i;
        }
        if (page[i] == '\r') {
            ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "bare CR at " << i;
        }
    }

    MimePart message = ParsePart(page);
    EXPECT_EQ(message.headers["MIME-Version"], "1.0");
    const std::string& type = message.headers["Content-Type"];
    EXPECT_EQ(type.rfind("multipart/related;", 0), 0u) << type;
    EXPECT_NE(type.find("type=\"text/html\""), std::string::npos) << type;
    // The boundary is the quoted value in the Content-Type header; without one the parts cannot be
    // split.
    std::string boundary = Between(type, "boundary=\"", "\"");
    ASSERT_FALSE(boundary.empty());

    std::vector<std::string> pieces;
    std::string separator = "\r\n--" + boundary;
    // The first delimiter's place in the whole page, where the part walk starts.
    std::size_t pos = page.find("--" + boundary);  // after the preamble
    ASSERT_NE(pos, std::string::npos);
    // The preamble is the message body up to the first delimiter; it must hold some text besides
    // line ends.
    std::string preamble = message.body.substr(0, message.body.find("--" + boundary));
    EXPECT_NE(preamble.find_first_not_of("\r\n"), std::string::npos) << "a preamble line comes first";
    // Steps over "--" and the boundary, leaving pos at the CRLF that ends the first delimiter
    // line.
    pos += 2 + boundary.size();
    // Each part runs to the next CRLF, "--" and boundary; when the loop ends, pos sits just after
    // the last delimiter.
    for (std::size_t next; (next = page.find(separator, pos)) != std::string::npos;
         pos = next + separator.size())
        pieces.push_back(page.substr(pos, next - pos));
    // Exactly two parts: the HTML page and the picture.
    ASSERT_EQ(pieces.size(), 2u);
    // What follows the last delimiter must be exactly "--" and a CRLF, which closes the multipart
    // body.
    EXPECT_EQ(page.substr(pos), "--\r\n") << "closing boundary ends the document";

    // Each part starts with the CRLF that ended its delimiter line, so two bytes are dropped
    // before parsing.
    MimePart html = ParsePart(pieces[0].substr(2));
    MimePart picture = ParsePart(pieces[1].substr(2));
    EXPECT_EQ(html.headers["Content-Type"], "text/html; charset=\"windows-1252\"");
    EXPECT_EQ(html.headers["Content-Transfer-Encoding"], "7bit");
    EXPECT_FALSE(html.headers["Content-Location"].empty());
    EXPECT_EQ(picture.headers["Content-Type"], "image/gif");
    EXPECT_EQ(picture.headers["Content-Transfer-Encoding"], "base64");
    std::string location = picture.headers["Content-Location"];
    ASSERT_FALSE(location.empty());

    // Every byte of the HTML must be below 0x80, as its 7bit transfer encoding declares.
    for (char c : html.body) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    EXPECT_NE(html.body.find("HTML 4.0 Transitional"), std::string::npos);
    EXPECT_NE(html.body.find("charset=windows-1252"), std::string::npos);
    // The image source must equal the picture part's Content-Location, so the page points at the
    // second part.
    EXPECT_NE(html.body.find("<BODY><CENTER><IMG src=\"" + location + "\"></CENTER></BODY>"),
              std::string::npos)
        << html.body;
    for (const char* absent : {"<SCRIPT", "<STYLE", "<P"})
        EXPECT_EQ(html.body.find(absent), std::string::npos) << absent;
}

TEST(BusyPage, PictureIsALoopingTwelveFrameAnimationThatDecodes) {
    std::string page = BusyPage();
    // Parsing from the picture's Content-Type line yields its remaining headers, with the base64
    // text as body.
    std::string encoded = ParsePart(page.substr(page.find("Content-Type: image/gif"))).body;
    // The body runs on through the closing delimiter, so it is cut at the first CRLF and "--".
    encoded.erase(encoded.find("\r\n--"));  // up to the closing boundary
    QByteArray gif = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
    ASSERT_GT(gif.size(), 1000);

    GifFacts facts;
    ASSERT_TRUE(ReadGifFacts(gif.toStdString(), facts));
    EXPECT_EQ(facts.width, 200);
    EXPECT_EQ(facts.height, 200);
    EXPECT_EQ(facts.globalColours, 256);
    // A NETSCAPE loop count of 0 means the animation repeats without end.
    EXPECT_EQ(facts.loops, 0) << "loops for ever";
    ASSERT_EQ(facts.frames.size(), 12u);
    // Frame 1's area is the one each later frame must redraw.
    const QRect turning = facts.frames[1].rect;
    for (std::size_t i = 0; i < facts.frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Disposal 1 leaves each frame in place, so later frames only redraw the turning area; the
        // delay is counted in hundredths of a second.
        EXPECT_EQ(facts.frames[i].disposal, 1);
        EXPECT_EQ(facts.frames[i].delay, 10);
        EXPECT_EQ(facts.frames[i].transparent, 255);
        EXPECT_EQ(facts.frames[i].rect, i == 0 ? QRect(0, 0, 200, 200) : turning);
    }
    EXPECT_TRUE(QRect(0, 0, 200, 100).contains(turning.center())) << "upper middle";
    // QRect's right is left + width - 1, so equal margins on a 200-pixel picture give left + right
    // = 199: left 50 and width 100 give right 149.
    EXPECT_EQ(turning.left() + turning.right(), 199) << "centred across the picture";

    QBuffer buffer(&gif);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 12);
    std::vector<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        // Each frame is converted to one format so frames compare pixel by pixel.
        QImage frame = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(frame.isNull()) << i << ": " << reader.errorString().toStdString();
        ASSERT_EQ(frame.size(), QSize(200, 200));
        frames.push_back(frame);
    }
    // Every frame is different (the mark turns) and changes only the
    // redrawn rectangle; the corners stay white.
    for (int i = 1; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(frames[i], frames[i - 1]);
        // Zeroing the turning area in this frame and in frame 0 leaves only the outside, which
        // must match frame 0.
        QImage outside = frames[i];
        QImage first = frames[0];
        for (int y = turning.top(); y <= turning.bottom(); ++y)
            for (int x = turning.left(); x <= turning.right(); ++x) {
                outside.setPixel(x, y, 0);
                first.setPixel(x, y, 0);
            }
        EXPECT_EQ(outside, first);
    }
    EXPECT_EQ(frames[0].pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(frames[0].pixel(199, 199), qRgb(255, 255, 255));
}
