/* A library with no dependency on the suite, for the tests of where
   libraries are looked for. */
#include <windows.h>

__declspec(dllexport) int PlainAnswer(void)
{
    return 42;
}
