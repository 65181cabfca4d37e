#pragma once

#include <functional>

// Hands work from any thread to the window's thread. The postbox lives as long as the process:
// a thread left waiting in a share may post long after the window that asked is gone.
class WindowPostbox
{
public:
    // Window's thread, before any thread posts.
    static void prepare();
    // Runs `work` on the window's thread, in the order posted.
    static void post(std::function<void()> work);
};
