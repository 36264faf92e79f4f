// The plug-in file IFP_AutoFix.kpl: its entry point and GetInstance.
#include "autofix.h"
#include <fltmodule.h>

IFP_IMPLEMENT_MODULE(CIFPMAutoFix)
