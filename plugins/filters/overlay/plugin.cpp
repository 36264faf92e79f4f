// The plug-in file IFP_Overlay.kpl: its entry point and GetInstance.
#include "overlay.h"
#include <fltmodule.h>

IFP_IMPLEMENT_MODULE(CIFPMOverlay)
