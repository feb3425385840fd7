// The one platform call of the markup printer, kept apart from the portable parser.
#include "beep.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace mirelith_markup {

void SystemBeep() {
#if defined(_WIN32)
    MessageBeep(MB_OK);
#endif
}

} // namespace mirelith_markup
