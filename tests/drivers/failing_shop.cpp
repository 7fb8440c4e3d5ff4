// failing_shop - the Polish shop with one extra command, "F", whose page
// writes a little and then fails, so that tests can see the I/O error page
// that ends such a request come through a real web server.
//
// Every other command goes through the shop's own command table.
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "cgi/cgic.h"
#include "shop/dispatcher.h"

namespace {

// failingPage - half a page, then an exception as a failed order log raises
void failingPage(char*) {
    std::fputs("<p>half a page", cgiOut);
    throw std::runtime_error("the order log cannot be opened");
}

// dispatch - the shop's table with "F" in front
int dispatch(int argc, char* command) {
    std::vector<ShopCommand> table{{'F', failingPage}};
    for (const ShopCommand& c : shopCommands()) table.push_back(c);
    return dispatchCommand(argc, command, table);
}

}  // namespace

// main - one request, as the shop's own entry does it
int main(int argc, char** argv) { return cgiRunRequest(argc, argv, dispatch, cgiProcessSource()); }
