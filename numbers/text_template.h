// Texts with numbers made from one template: "%1", "%2", ... (up to %9) stand for the
// arguments in order, so that a translation may put them where its language wants them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel {

// The template with each %N replaced by the N-th argument; a %N without an argument, and any
// other '%', stay as they are.
std::string FillTemplate(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace vantrel
