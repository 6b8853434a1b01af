#pragma once
// Ends a document engine made by a worker.
class CDocxParser;

// Destroys and frees engine (null is fine) and returns the pointer, which
// the caller then clears.
CDocxParser* DeleteEngine(CDocxParser* engine);
