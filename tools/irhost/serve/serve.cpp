// irhost serve: the remote file in a web page. Serves one file on the
// loopback address with a new random token, prints the address and opens
// the user's browser on it, and answers the page until it is stopped.
#include <cstdio>
#include <string>

#include "commands.h"
#include "console.h"
#include "host_os.h"
#include "serve/http_server.h"
#include "serve/serve_api.h"
#include "serve/serve_os.h"
#include "serve/serve_plugin.h"

int runServe(const GlobalOptions& options, const std::string& file, int32_t port,
             bool noBrowser) {
  if (port < 0 || port > 65535) {
    message("irhost: --port takes 1 to 65535 (or 0 for any free port), not %d\n",
            static_cast<int>(port));
    return kExitUsage;
  }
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
  ServeApi api({file, token, server.port()}, &plugin);
  std::string url = api.url();
  std::printf("Serving %s at\n  %s\n", file.c_str(), url.c_str());
  if (!host::fileExists(file)) {
    std::printf("%s does not exist yet: a learn or an import in the page makes it.\n",
                file.c_str());
  }
  std::printf("Only this computer can open it, with the token in the address. Stop with Ctrl+C.\n");
  std::fflush(stdout);
  if (!noBrowser && !serve_os::openBrowser(url)) {
    message("irhost: note: no browser could be opened; open the address above in one\n");
  }
  server.run(&api);
  return kExitOk;
}
