/*
 * Frees a worker's document engine, as the OwnedEngine deleter requires.
 */
#include "app/workers/DeleteEngine.h"

#include "engine/document/CDocxParser.h"

CDocxParser* DeleteEngine(CDocxParser* engine) {
    delete engine;
    return engine;
}
