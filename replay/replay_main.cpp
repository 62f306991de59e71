// uisvr-replay: plays a recording back against a server and checks every
// frame and packet (replay/replay.h, docs/recording.md).
//
//   uisvr-replay FILE [--out DIR] [--wait MS] [--list] [--apng OUT] [--verbose] [--server CMD...]
//
// Exit status: 0 every frame and packet equal, 1 at the first difference,
// 2 a bad argument or a file that is not a recording this reader can read,
// 3 the server could not be run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "replay/apng.h"
#include "replay/replay.h"

namespace {

namespace fs = std::filesystem;

// Goes to stdout when asked for with --help, and to stderr after a bad command line.
void usage(FILE *to) {
  fprintf(to,
          "usage: uisvr-replay FILE [options] [--server CMD...]\n"
          "  --server CMD...  the server to replay against, its command line to the end\n"
          "                   (default: the uisvr of this build, or beside uisvr-replay)\n"
          "  --out DIR        where the PNGs of a differing frame go (default: .)\n"
          "  --wait MS        how long to wait for the server at most, each time (default 20000)\n"
          "  --list           print the recording's steps and end\n"
          "  --apng OUT       write the recording's frames, with the keys held beside them, as an\n"
          "                   animated PNG and end (no server is run)\n"
          "  --verbose        a line for each step replayed\n"
          "exit status: 0 all equal, 1 a difference, 2 a bad argument or file, 3 the server did not run\n");
}

std::string default_server() {
  std::error_code ec;
  // The link leads to the running program's own file, so the server is found next to it whatever
  // the current directory is.
  const fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  // Tried in this order, and the first that may be executed wins.
  for (const fs::path &p : {dir / "uisvr", dir / "../server/uisvr", dir / "../sbin/uisvr"})
    if (access(p.c_str(), X_OK) == 0) return fs::weakly_canonical(p, ec).string();
  // A path fixed when the program was compiled, used when none of the candidates can be executed.
  return UISVR_SERVER_BINARY;
}

// Prints the notes, the start files with their sizes as held in the blobs, and then each step's
// input with its outputs indented below it.
void list(const rec::Recording &r) {
  for (const auto &[k, v] : r.meta) printf("note %s: %s\n", k.c_str(), v.c_str());
  for (const rec::File &f : r.files) printf("file %s: %zu bytes\n", f.path.c_str(), r.blobs[f.blob].size());
  size_t n = 0;
  for (const rec::Step &s : rec::steps(r)) {
    printf("step %zu at %lld ms: %s\n", ++n, static_cast<long long>(r.events[s.input].clock),
           rec::describe(r.events[s.input]).c_str());
    // s.input itself was printed as the step's heading, and s.end is exclusive.
    for (size_t i = s.input + 1; i < s.end; ++i) printf("    %s\n", rec::describe(r.events[i]).c_str());
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Line buffering brings each line out at once even when stdout is a pipe or a file, where it
  // would otherwise wait for a full buffer.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  replay::Options o;
  std::string file;
  bool listing = false, verbose = false;
  std::string apng;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg == "--server" && i + 1 < argc) {
      // Takes everything that is left, so --server has to be the last option: in "--server uisvr
      // --list" the --list goes to the server.
      o.server.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--out" && i + 1 < argc) {
      o.out_dir = argv[++i];
    } else if (arg == "--wait" && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, which the check after the loop turns down
      // together with negative values.
      o.wait = std::chrono::milliseconds(atoi(argv[++i]));
    } else if (arg == "--apng" && i + 1 < argc) {
      apng = argv[++i];
    } else if (arg == "--list") {
      listing = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (file.empty() && arg[0] != '-') {
      file = arg;
    } else {
      // Reached by an unknown option, by an option whose value is missing at the end of the line,
      // and by a second file name.
      fprintf(stderr, "uisvr-replay: bad argument: %s\n", arg.c_str());
      usage(stderr);
      return replay::bad_file;
    }
  }
  if (file.empty() || o.wait.count() <= 0) {
    usage(stderr);
    return replay::bad_file;
  }
  rec::Recording r;
  std::string error;
  if (!rec::read_file(file, &r, &error)) {
    fprintf(stderr, "uisvr-replay: %s\n", error.c_str());
    return replay::bad_file;
  }
  // Listing comes before --apng, so with both given only the list is printed. Neither needs a
  // server, which is why the default one is looked up further down.
  if (listing) {
    list(r);
    return 0;
  }
  if (!apng.empty()) {
    size_t frames = 0;
    if (!replay::write_apng(r, apng, &frames, &error)) {
      fprintf(stderr, "uisvr-replay: %s\n", error.c_str());
      // A picture file that could not be made ends with status 3 as well, although no server was
      // involved.
      return replay::cannot_run;
    }
    printf("uisvr-replay: wrote %s, %zu pictures\n", apng.c_str(), frames);
    return 0;
  }
  if (o.server.empty()) o.server = {default_server()};
  if (verbose) o.progress = [](const std::string &line) { printf("uisvr-replay: %s\n", line.c_str()); };
  const replay::Result result = replay::run(r, o);
  printf("uisvr-replay: %s\n", result.message.c_str());
  for (const std::string &p : result.pictures) printf("uisvr-replay: wrote %s\n", p.c_str());
  // The Status values are the exit statuses themselves, so changing their numbers changes what
  // scripts see.
  return result.status;
}
