// dispatcher.h - the shop's main routine: one request, one page.
//
// cgiMain(argc, command) (declared in cgic.h, called by the form intake)
// loads the shop settings, then runs the page handler of the command word's
// first character, each preceded by the response header. No command word
// (argc below 2), an empty word or a character without a handler gives the
// about page. Any exception escaping a handler ends the request with the I/O
// error page, written after whatever the handler wrote. Returns 0, or the
// status a handler set with setRequestStatus (a page that starts a visit and
// gets no client number ends the process with 1).
//
// The command table (shopCommands) is the one place a page family wires its
// letters in. Letters are case-sensitive; a handler receives the command
// word cut to 511 characters (banner landings read past the first).
#pragma once

#include <span>

// PageHandler - one command's page; command is the whole (cut) command word
using PageHandler = void (*)(char* command);

// ShopCommand - a command letter and its page
struct ShopCommand {
    char letter;
    PageHandler run;
};

// shopCommands - the shop's command table
std::span<const ShopCommand> shopCommands();

// dispatchCommand - cgiMain over a given command table
int dispatchCommand(int argc, const char* command, std::span<const ShopCommand> table);

// ioErrorPage - the page that ends a request whose handler failed
void ioErrorPage();

// setRequestStatus - the exit status the running request ends with
void setRequestStatus(int status);
