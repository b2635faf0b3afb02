#pragma once

namespace qinghe {

// What an account or scheme editor is opened for: a new record, or a change of the one it is given.
enum class EditMode { New, Modify };

} // namespace qinghe
