// Setting the engine's writable properties by name, from text given on a command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Text.h"

namespace tarvelo {

class TExifInfo;

// The names SetProperty knows.
std::vector<std::string> SettableProperties();
// Sets the property to the value (UTF-8 text; numbers in decimal, dates as "yyyy:mm:dd hh:nn:ss").
// Fails with an exception naming the problem: an unknown name, a value that is no number or date,
// or one the setter refuses.
void SetProperty(TExifInfo& info, const std::string& name, const std::string& value);

// Whether a text is an EXIF date ("YYYY:MM:DD HH:MM:SS" of a real day and time), or the blank
// form of an unknown one (spaces with the colons in place).
bool IsExifDate(const std::string& text);
// One of the Windows texts of IFD0 (XPTitle 0x9c9b ... XPSubject 0x9c9f) set to `text` as UTF-16LE
// bytes with a closing zero; an empty text removes it.
void SetWindowsText(TExifInfo& info, uint16_t tag, const String& text);

}  // namespace tarvelo
