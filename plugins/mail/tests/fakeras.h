// What the Remote Access stand-ins record, exported by the rasapi32 one as
// "g_fakeRas".
#ifndef FAKERAS_H
#define FAKERAS_H

#include <windows.h>

struct FakeRasState {
    char lastUser[257];
    char lastPassword[257];
    LONG removedPassword;
    LONG hangUps;
    LONG statusPolls;
    LONG officeConnected;
};

#endif
