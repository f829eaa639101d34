#pragma once

#include <X11/Xlib.h>

#include <initializer_list>

// JUCE 7 looks up the window manager's atoms (WM_STATE, _NET_WM_STATE, ...)
// without creating them, once, when it opens the display. On an X server that
// no window manager has touched (a bare Xvfb) they do not exist, and JUCE then
// sends requests naming atom 0, which the server answers with a fatal BadAtom.
// Creating them before JUCE starts, on a connection held open so that the
// server does not reset and forget them, lets windows open on a bare server as
// they do on a desktop.
class BareXServer
{
public:
    BareXServer() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~BareXServer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    BareXServer (const BareXServer&) = delete;
    BareXServer& operator= (const BareXServer&) = delete;

private:
    Display* display;
};
