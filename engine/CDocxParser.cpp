#include "engine/CDocxParser.h"

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

using platform::core::ByteFile;

CDocxParser::CDocxParser() = default;
CDocxParser::~CDocxParser() = default;

int CDocxParser::OpenDocumentXml(const std::string& path) {
    Close();
    // A regular file only: no link (the open below refuses one too), and no
    // device or pipe, whose open could block.
    if (!platform::core::IsRegularFile(path)) return 0;
    ByteFile file;
    if (!file.Open(path, ByteFile::Mode::Read)) return 0;
    const std::int64_t size = file.Size();
    if (size < 0) return 0;
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
    if (!data) return 0;
    const std::int64_t got = file.Read(data.get(), static_cast<std::size_t>(size));
    if (got < 0) return 0;
    m_pData = std::move(data);
    m_nSize = static_cast<std::size_t>(got);  // a file that shrank meanwhile: what was there
    m_bOpen = true;
    return 1;
}

void CDocxParser::Close() {
    m_pData.reset();
    m_nSize = 0;
    m_bOpen = false;
}

void CDocxParser::ReleaseBuffers() {
    std::vector<DocTag>().swap(m_arrTags);
    std::vector<RunRecord>().swap(m_arrRuns);
    m_propsPool.Clear();
}
