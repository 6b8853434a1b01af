/*
 * Keeps the installed dialog seam in one atomic pointer, null until InstallDialogSeam sets it.
 */
#include "platform/ui/DialogSeam.h"

#include <atomic>

namespace platform::ui {
namespace {
std::atomic<DialogSeam*> g_seam{nullptr};
}

void InstallDialogSeam(DialogSeam* seam) { g_seam.store(seam); }
DialogSeam* CurrentDialogSeam() { return g_seam.load(); }

}  // namespace platform::ui
