#pragma once
// Ends a document engine made by a worker, and the one form in which a page
// holds its worker's engine.
#include <memory>

class CDocxParser;

// Destroys and frees engine (null is fine) and returns the pointer, which
// the caller then clears.
CDocxParser* DeleteEngine(CDocxParser* engine);

struct EngineDeleter {
    void operator()(CDocxParser* engine) const { DeleteEngine(engine); }
};
// The engine of a page's running worker (null between workers): made and
// deleted by the worker; deleting it runs DeleteEngine, so the page needs
// no engine header.
using OwnedEngine = std::unique_ptr<CDocxParser, EngineDeleter>;
