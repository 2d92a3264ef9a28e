// irhost serve: the remote file in a web page. Serves one file on the
// loopback address with a new random token, prints the address and opens
// the user's browser on it, and answers the page until it is stopped.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "commands.h"
#include "console.h"
#include "os/host_os.h"
#include "commands/kind_option.h"
#include "files/remote_file_edit.h"
#include "serve/http_server.h"
#include "serve/serve_api.h"
#include "serve/serve_os.h"
#include "serve/serve_plugin.h"

namespace {

struct ServeOptions {
  std::string file;
  int32_t port = 0;  // 0: a free port
  bool noBrowser = false;
  KindChoice as;
};

int runServe(const GlobalOptions& options, const ServeOptions& serve) {
  const std::string& file = serve.file;
  int32_t port = serve.port;
  if (port < 0 || port > 65535) {
    message("irhost: --port takes 1 to 65535 (or 0 for any free port), not %d\n",
            static_cast<int>(port));
    return kExitUsage;
  }
  // The one file the page shows and changes: a plain file, or a new one.
  host::PathState state;
  std::string bytes;
  int refused = readTargetFile(file, {file, ""}, serve.as.get(), &state, &bytes);
  if (refused != kExitOk) return refused;
  std::string token = newToken();
  if (token.empty()) {
    message("irhost: the system's random source cannot be read; not serving without a token\n");
    return kExitUsage;
  }
  ModulePlugin plugin(options);
  if (!plugin.open()) return kExitPlugin;
  HttpServer server;
  std::string error;
  if (!server.listen(static_cast<uint16_t>(port), &error)) {
    message("irhost: %s%s\n", error.c_str(),
            port != 0 ? " (another program uses it? leave --port out for a free one)" : "");
    return kExitUsage;
  }
  // The file that opens the browser on the page, removed once the page
  // was asked for (or when the server stops).
  std::string opener;
  std::mutex openerMutex;
  auto removeOpener = [&] {
    std::lock_guard<std::mutex> lock(openerMutex);
    if (!opener.empty()) host::removeFile(opener);
    opener.clear();
  };
  ServeApi api({file, token, server.port(), serve.as.given, removeOpener}, &plugin);
  std::string url = api.url();
  std::printf("Serving %s at\n  %s\n", file.c_str(), url.c_str());
  if (!host::fileExists(file)) {
    std::printf("%s does not exist yet: a learn or an import in the page makes it.\n",
                file.c_str());
  }
  std::printf("Only this computer can open it, with the token in the address, in any browser "
              "and tab. Stop with Ctrl+C.\n");
  std::fflush(stdout);
  if (!serve.noBrowser) {
    // The browser is handed a file that only this user can read, which
    // sends it on to the address with the token: a command line (the
    // browser's, xdg-open's) can be read by every user of the computer. A
    // one-time code in the address, traded for a cookie, would not do:
    // whoever reads the command line before the browser asks may spend the
    // code first, and a cookie of 127.0.0.1 goes to every port of it, to
    // another user's server as well.
    std::string error;
    std::string written = serve_os::writePrivateFile(
        "serve-" + std::to_string(server.port()) + ".html", api.openingPage(), &error);
    {
      std::lock_guard<std::mutex> lock(openerMutex);
      opener = written;
    }
    if (written.empty()) {
      message("irhost: note: the browser is not opened, as the address cannot be handed to it "
              "privately (%s); open the address above in one\n",
              error.c_str());
    } else if (!serve_os::openInBrowser(written)) {
      removeOpener();
      message("irhost: note: no browser could be opened; open the address above in one\n");
    }
  }
  // Ctrl+C ends the run, and what the server kept beside the file (the
  // copies for Undo) goes with the ServeApi.
  server.run(&api, true);
  removeOpener();
  std::printf("Stopped.\n");
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace

extern const CommandRow kServeCommand = {
    "serve",
    "Show a remote file in a web page on this computer (remotes, commands, waveforms; play, "
    "learn, rename, delete, move, device numbers, import, export, check) and open the browser "
    "on it",
    "  irhost serve living-room.remotes\n"
    "  irhost serve living-room.remotes --port 8080 --no-browser",
    {{kExitOk, "stopped"},
     {kExitUsage,
      "bad arguments, another system's file, the port is taken, or no random token can be made"},
     {kExitPlugin, "the plug-in module cannot be loaded"},
     {kExitFile, "the file is a folder or cannot be read"}},
    [](CLI::App& command, const GlobalOptions& global) -> std::function<int()> {
      auto serve = std::make_shared<ServeOptions>();
      command.add_option("FILE", serve->file, "The remote file")->required();
      command
          .add_option("--port", serve->port,
                      "The port to listen on at 127.0.0.1 (default: a free one)")
          ->type_name("N")
          ->check(CLI::Range(0, 65535));
      command.add_flag("--no-browser", serve->noBrowser,
                       "Print the page's address without opening a browser");
      declareKindChoice(command, &serve->as, true);
      return [&global, serve] { return runServe(global, *serve); };
    },
};
