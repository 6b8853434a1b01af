#include "engine/document/RunPrefixes.h"

#include <algorithm>
#include <string>

#include "engine/document/XmlBytes.h"
#include "engine/document/XmlCheck.h"

namespace xmlcheck {

namespace {

using docxml::ByteAt;

// The prefixes that producers of WordprocessingML declare on a document
// part's root, with their standard namespaces.
struct StandardPrefix {
    const char* prefix;
    const char* uri;
};
constexpr StandardPrefix kStandardPrefixes[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"aink", "http://schemas.microsoft.com/office/drawing/2016/ink"},
    {"am3d", "http://schemas.microsoft.com/office/drawing/2017/model3d"},
    {"mo", "http://schemas.microsoft.com/office/mac/office/2008/main"},
    {"mv", "urn:schemas-microsoft-com:mac:vml"},
};

// Enclosing start tags are looked for this far before a run.
constexpr std::int64_t kEnclosingWindow = 64 * 1024;
// At most this many enclosing start tags are followed.
constexpr std::size_t kMostEnclosing = 256;

constexpr std::string_view kDeclaration = "xmlns:";
// What is read of a spoiled root start tag, and how many declarations are
// taken from one tag: far more than producers write, and a bound on the
// work that a hostile tag can ask for.
constexpr std::size_t kMostRootTagBytes = 1 << 20;
constexpr std::size_t kMostDeclarations = 256;

bool Declares(const std::vector<NamespaceBinding>& bindings, std::string_view prefix) {
    return std::any_of(bindings.begin(), bindings.end(), [&](const NamespaceBinding& b) { return b.prefix == prefix; });
}

// Appends the prefix declarations of the bytes of a start tag, whole or
// spoiled, that can be read on their own: "xmlns:", a prefix, "=" and a
// quoted namespace name, which together declare the prefix in a
// well-formed tag. A prefix read twice keeps its first declaration.
void ReadDeclarations(std::string_view tag, std::vector<NamespaceBinding>& out) {
    const std::size_t most = out.size() + kMostDeclarations;
    for (std::size_t at = docxml::Find(tag, kDeclaration); at != std::string_view::npos && out.size() < most;) {
        const std::size_t next = at + kDeclaration.size();
        // An attribute starts after white space.
        if (at > 0 && docxml::IsXmlSpace(tag[at - 1])) {
            const char* p = tag.data() + next;
            const char* const end = tag.data() + tag.size();
            const char* const prefixStart = p;
            while (p < end && *p != '=' && !docxml::IsXmlSpace(*p) && *p != '<' && *p != '>') ++p;
            const std::string prefix(prefixStart, static_cast<std::size_t>(p - prefixStart));
            p = docxml::SkipXmlSpace(p, end);
            const char* const quoteAt = p < end && *p == '=' ? docxml::SkipXmlSpace(p + 1, end) : end;
            std::string_view uri;
            const char* const valueEnd =
                quoteAt < end && docxml::IsQuote(*quoteAt) ? docxml::ReadQuoted(quoteAt, end, uri) : nullptr;
            if (valueEnd && !prefix.empty() && !Declares(out, prefix)) {
                const char quote = valueEnd[-1];
                const std::string probe = "<" + prefix + ":x xmlns:" + prefix + "=" + quote + std::string(uri) +
                                          quote + "/>";
                if (IsWellFormedFragment(probe, {})) out.push_back({prefix, std::string(uri)});
            }
        }
        const std::size_t found = docxml::Find(tag.substr(next), kDeclaration);
        at = found == std::string_view::npos ? found : next + found;
    }
}

// The part up to the end of its root element's start tag (past the XML
// declaration, comments and processing instructions); empty when no
// complete start tag stands there. rootAt: where the root's "<" is (-1
// when none is found).
std::string_view RootHeader(std::string_view part, std::int64_t& rootAt) {
    rootAt = -1;
    std::size_t at = part.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (;;) {
        while (at < part.size() && docxml::IsXmlSpace(part[at])) ++at;
        const bool instruction = part.compare(at, 2, "<?") == 0;
        if (!instruction && part.compare(at, 4, "<!--") != 0) break;
        at = part.find(instruction ? "?>" : "-->", at);
        if (at == std::string_view::npos) return {};
        at += instruction ? 2 : 3;
    }
    if (ByteAt(part, static_cast<std::int64_t>(at)) != '<') return {};
    rootAt = static_cast<std::int64_t>(at);
    const std::int64_t end = docxml::TagEndAt(part, rootAt);
    return end < 0 ? std::string_view() : part.substr(0, static_cast<std::size_t>(end));
}

// The name of the tag whose name begins at p: up to white space, "/" or ">".
std::string_view NameAt(const char* p, const char* end) {
    const char* q = p;
    while (q < end && !docxml::IsXmlSpace(*q) && *q != '/' && *q != '>') ++q;
    return {p, static_cast<std::size_t>(q - p)};
}

}  // namespace

std::vector<NamespaceBinding> RunOuterBindings(std::string_view part, std::int64_t& bodyFrom) {
    std::vector<NamespaceBinding> bindings;
    std::int64_t rootAt = -1;
    const std::string_view header = RootHeader(part, rootAt);
    if (!header.empty() && RootBindings(header, bindings)) {
        bodyFrom = static_cast<std::int64_t>(header.size());
        return bindings;
    }
    bindings.clear();
    bodyFrom = 0;
    if (rootAt >= 0) {
        // A spoiled root start tag: its bytes run to the next tag's "<".
        const std::size_t next = part.find('<', static_cast<std::size_t>(rootAt) + 1);
        const std::size_t end = next == std::string_view::npos ? part.size() : next;
        const std::string_view tag = part.substr(static_cast<std::size_t>(rootAt), end - static_cast<std::size_t>(rootAt));
        ReadDeclarations(tag.substr(0, kMostRootTagBytes), bindings);
        bodyFrom = static_cast<std::int64_t>(end);
    }
    for (const StandardPrefix& s : kStandardPrefixes)
        if (!Declares(bindings, s.prefix)) bindings.push_back({s.prefix, s.uri});
    return bindings;
}

std::vector<NamespaceBinding> EnclosingDeclarations(std::string_view part, std::int64_t from, std::int64_t pos) {
    std::vector<NamespaceBinding> declared;
    pos = std::min<std::int64_t>(pos, static_cast<std::int64_t>(part.size()));
    from = std::max<std::int64_t>({from, pos - kEnclosingWindow, 0});
    if (from >= pos) return declared;
    const std::string_view window = docxml::Slice(part, from, pos);
    if (docxml::Find(window, kDeclaration) == std::string_view::npos) return declared;

    // The start tags still open at the window's end, found by reading its
    // tags in order: an end tag closes the innermost open element of its
    // name, a self-closing tag opens none.
    struct Open {
        std::string_view name;
        std::string_view tag;
    };
    std::vector<Open> open;
    const char* const end = window.data() + window.size();
    for (std::size_t lt = window.find('<'); lt != std::string_view::npos; lt = window.find('<', lt + 1)) {
        const std::string_view rest = window.substr(lt);
        if (rest.compare(0, 4, "<!--") == 0 || rest.compare(0, 9, "<![CDATA[") == 0 || rest.compare(0, 2, "<?") == 0) {
            const std::string_view close = rest[1] == '?' ? "?>" : rest[2] == '-' ? "-->" : "]]>";
            const std::size_t stop = window.find(close, lt);
            if (stop == std::string_view::npos) break;
            lt = stop;
            continue;
        }
        if (rest.compare(0, 2, "</") == 0) {
            const std::string_view name = NameAt(rest.data() + 2, end);
            for (std::size_t i = open.size(); i-- > 0;)
                if (open[i].name == name) {
                    open.resize(i);
                    break;
                }
            continue;
        }
        const std::int64_t tagEnd = docxml::TagEndAt(window, static_cast<std::int64_t>(lt));
        if (tagEnd < 0) continue;
        const std::string_view tag = window.substr(lt, static_cast<std::size_t>(tagEnd) - lt);
        if (tag.size() >= 2 && tag[tag.size() - 2] == '/') continue;
        if (open.size() == kMostEnclosing) break;
        open.push_back({NameAt(rest.data() + 1, end), tag});
    }
    for (const Open& o : open) {
        std::vector<NamespaceBinding> own;
        ReadDeclarations(o.tag, own);
        declared = WithInner(std::move(declared), own);
    }
    return declared;
}

bool DeclarationSightings::NearBefore(std::string_view part, std::int64_t pos) {
    pos = std::min<std::int64_t>(pos, static_cast<std::int64_t>(part.size()));
    // A run before where the reading got to (a second pass over the part)
    // is answered by its own window.
    if (pos < m_searchedTo) {
        const std::int64_t from = std::max(m_from, pos - kEnclosingWindow);
        return docxml::Find(docxml::Slice(part, from, pos), kDeclaration) != std::string_view::npos;
    }
    for (;;) {
        const std::string_view rest = docxml::Slice(part, m_searchedTo, pos);
        const std::size_t found = docxml::Find(rest, kDeclaration);
        if (found == std::string_view::npos) break;
        m_last = m_searchedTo + static_cast<std::int64_t>(found);
        m_searchedTo = m_last + 1;
    }
    // A declaration cut by pos is found again next time.
    m_searchedTo = std::max<std::int64_t>(m_searchedTo, pos - static_cast<std::int64_t>(kDeclaration.size()) + 1);
    return m_last >= 0 && m_last >= pos - kEnclosingWindow;
}

std::vector<NamespaceBinding> WithInner(std::vector<NamespaceBinding> outer,
                                        const std::vector<NamespaceBinding>& inner) {
    for (const NamespaceBinding& b : inner) {
        const auto same = std::find_if(outer.begin(), outer.end(),
                                       [&](const NamespaceBinding& o) { return o.prefix == b.prefix; });
        if (same == outer.end())
            outer.push_back(b);
        else
            same->uri = b.uri;
    }
    return outer;
}

}  // namespace xmlcheck
