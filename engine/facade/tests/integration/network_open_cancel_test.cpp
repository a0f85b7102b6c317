// A network open that waits for a server ends as soon as the client closes the engine from
// another thread, instead of running on to its own time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/facade/player_engine.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {
using namespace std::chrono_literals;
using test_support::LocalHttpServer;

TEST(NetworkOpen, CloseFromAnotherThreadEndsAnOpenWaitingForTheServer) {
  test_support::TempFolder folder;
  LocalHttpServer server(folder.Path());
  ASSERT_TRUE(server.Ready());
  EngineOptions options;
  options.watchDiscs = false;
  auto engine = ComPtr<IVMPlayer>::Attach(CreatePlayerObject<CPlayerEngine>(std::move(options)));
  ASSERT_TRUE(engine);
  int connections = 0;
  // The server takes the connection and never answers; a file list writes "file:" first.
  for (const std::string prefix : {"", "file:"}) {
    const std::string address = prefix + LocalHttpServer::Url("http", server.SilentPort(), "/live.mp3");
    SCOPED_TRACE(address);
    int opened = -1;
    std::chrono::steady_clock::time_point ended;
    std::thread client([&] {
      opened = engine->Open(address.c_str());
      ended = std::chrono::steady_clock::now();
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return server.SilentConnections() > connections; }, 20s));
    connections = server.SilentConnections();
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->Close(0), 0) << "the open under way is what is closed";
    client.join();
    EXPECT_EQ(opened, kPlayerFailed);
    EXPECT_LT(ended - closed, 2s) << "the open ended long after the close";
    int state = 0;
    EXPECT_EQ(engine->GetState(&state), 0);
    EXPECT_EQ(state, kStateNoMedia);
  }
}
}  // namespace
