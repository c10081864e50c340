// What each host's platform file tells the portable console code.
#pragma once

namespace platform::host {

// Whether the console shows UTF-8, so that the ruler is drawn with U+2500
// instead of the DOS code page's byte 0xC4.
bool consoleShowsUtf8();

}  // namespace platform::host
