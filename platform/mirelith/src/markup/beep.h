#pragma once

namespace mirelith_markup {

// The system's default sound; nothing where there is none (native builds).
void SystemBeep();

} // namespace mirelith_markup
