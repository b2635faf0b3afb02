#pragma once

namespace qinghe {

// The wait cursor for its scope, around a search or a list that may take longer than a moment.
// Nests; does nothing in a program without a window system (the admin tool).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool set_ = false;
};

// The ordinary arrow for its scope, over a wait cursor: a message shown in the middle of a search
// waits for the user, not the other way round.
class NormalCursor {
public:
    NormalCursor();
    ~NormalCursor();
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool set_ = false;
};

} // namespace qinghe
