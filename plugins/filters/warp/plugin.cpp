// The plug-in file IFP_Warp.kpl: its entry point and GetInstance.
#include "warp.h"
#include <fltmodule.h>

IFP_IMPLEMENT_MODULE(CIFPMWarp)
