#include "platform/vcl/PickWindow.h"

// The one out-of-line member gives the interface a single type identity that
// every library casting to it shares.
IPickWindow::~IPickWindow() = default;
