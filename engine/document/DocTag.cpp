/*
 * Gives each token kind its name as text; None and any unlisted value yield the empty string.
 */
#include "engine/document/DocTag.h"

const char* DocTagName(DocTagKind kind) {
    switch (kind) {
        case DocTagKind::ParaStart: return "ParaStart";
        case DocTagKind::ParaEnd: return "ParaEnd";
        case DocTagKind::TableStart: return "TableStart";
        case DocTagKind::TableEnd: return "TableEnd";
        default: return "";
    }
}
