// replays_equal(): a recording played back against the server, as a
// GoogleTest assertion (replay/replay.h does the work).
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "recording/recording.h"
#include "replay/replay.h"
#include "testkit/terminal_impl.h"

namespace uisvr::testkit {

namespace fs = std::filesystem;

::testing::AssertionResult replays_equal(const std::string &path, const ReplayOptions &options) {
  // Held to the end of the function, so no Terminal can begin during the replay. The pointer lets
  // it outlive the try block, which must catch the logic_error of its constructor alone.
  std::unique_ptr<OneAtATime> only;
  try {
    only = std::make_unique<OneAtATime>();
  } catch (const std::logic_error &) {
    return ::testing::AssertionFailure() << "cannot replay " << path
                                         << " while a Terminal exists: both need the process's device root";
  }
  rec::Recording r;
  std::string error;
  if (!rec::read_file(path, &r, &error)) return ::testing::AssertionFailure() << path << ": " << error;
  replay::Options o;
  o.server = {chosen_server(options.server, options.installed_server)};
  // The folder is named after the recording without its last extension: "rec/Suite.Name.uirec"
  // with the output folder "out" gives "out/Suite.Name".
  o.out_dir = (fs::path(output_folder(options.output_dir)) / fs::path(path).stem()).string();
  o.wait = options.timeout;
  const replay::Result result = replay::run(r, o);
  // Only `equal` passes; each other status becomes a failure that carries the replay's message and
  // names the pictures it wrote.
  if (result.status == replay::equal) return ::testing::AssertionSuccess() << path << ": " << result.message;
  ::testing::AssertionResult failure = ::testing::AssertionFailure() << path << ": " << result.message;
  for (const std::string &p : result.pictures) failure << "\n  wrote " << p;
  return failure;
}

}  // namespace uisvr::testkit
