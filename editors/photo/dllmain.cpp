// The library's entry point and its export GetInstance.
#include <kemeditor.h>
#include <editorobject.h>

KEM_EDITOR_LIBRARY(CPhotoEditor)
