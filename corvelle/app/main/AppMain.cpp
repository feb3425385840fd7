// The program's one application object; the class library's WinMain runs it.
#include "app/WclientApp.h"

CWclientApp theApp;
