// Setting the engine's writable properties by name, from text given on a command line.
#pragma once

#include <string>
#include <vector>

namespace tarvelo {

class TExifInfo;

// The names SetProperty knows.
std::vector<std::string> SettableProperties();
// Sets the property to the value (UTF-8 text; numbers in decimal, dates as "yyyy:mm:dd hh:nn:ss").
// Fails with an exception naming the problem: an unknown name, a value that is no number or date,
// or one the setter refuses.
void SetProperty(TExifInfo& info, const std::string& name, const std::string& value);

}  // namespace tarvelo
