#include "app/PackagedGame.h"

const char* ReadPackedGameId(const char*) { return nullptr; }

int ExtractPackedGameData(const char*, const char*) { return 0; }

CWnd* CreateHubSplash(CWnd*, const char*) { return nullptr; }
