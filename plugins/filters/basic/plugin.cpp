// The plug-in file IFP_Basic.kpl: its entry point and GetInstance.
#include "basic.h"
#include <fltmodule.h>

IFP_IMPLEMENT_MODULE(CIFPMBasic)
