/*
 * Parses the command line, then runs the application or leaves with the parser's exit code.
 */
#include "app/App.h"
#include "app/LaunchOptions.h"

int main(int argc, char** argv) {
    App::LaunchOptions options;
    if (auto exitCode = App::ParseLaunchOptions(argc, argv, options)) return *exitCode;
    App::Application app(std::move(options));
    return app.Run();
}
