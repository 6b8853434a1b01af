#include "app/workers/DeleteEngine.h"

#include "engine/CDocxParser.h"

CDocxParser* DeleteEngine(CDocxParser* engine) {
    delete engine;
    return engine;
}
