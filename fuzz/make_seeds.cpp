// Writes the seed corpora of the fuzz targets, one folder per target under
// the folder given (fuzz/corpus): small, meaningful inputs in each target's
// input format (see the head of each *_fuzz.cpp).
//
//   build-fuzz/fuzz/uisvr-fuzz-seeds fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/make_seeds.h"
#include "sim/panel_bmp.h"
#include "sim/partition_image.h"
#include "store/registry.h"

namespace fs = std::filesystem;

namespace seeds {

namespace {
// Set once by main before the first writer runs; seed() joins it in front of each path, so a
// writer run earlier would put its folders under the current directory.
fs::path g_out;
}  // namespace

// The target's folder, with missing parents, is made on each call, which does nothing if it is
// there already. A folder that cannot be made throws, and since main catches nothing, the run ends
// there with the later seeds unwritten.
void seed(const std::string &target, const std::string &name, const Bytes &bytes) {
  fs::create_directories(g_out / target);
  sim::write_file((g_out / target / name).string(), bytes);
}

// Copies the string by its length, so zero bytes inside it are kept and no terminator is added;
// callers that need a closing zero push it themselves.
void append(Bytes &b, const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }

namespace {

// ---------------------------------------------------------------- connection

// A program of operations of connection_fuzz.cpp.
class Program {
 public:
  // The stream bytes for client `c`, in sends of at most 255 bytes.
  Program &send(int c, const std::string &bytes) {
    // The operation is a byte with kind 0 in the top bits and the client in the low three, then a
    // length byte, then the data. The length byte is why a send stops at 255: 300 bytes become a
    // record of 255 and one of 45. The loop tests at its end, so an empty string still gives one
    // record, of length 0.
    size_t at = 0;
    do {
      size_t n = std::min<size_t>(255, bytes.size() - at);
      b_.push_back(static_cast<uint8_t>(c & 7));
      b_.push_back(static_cast<uint8_t>(n));
      append(b_, bytes.substr(at, n));
      at += n;
    } while (at < bytes.size());
    return *this;
  }
  // A frame is the letter, the payload's size in four digits, and the payload: 'm' with "2001" is
  // m00042001, stored as a send of 9 bytes. The size is always the true one, so seeds with a wrong
  // or split head call send() directly. A payload over 9999 bytes would need a fifth digit and
  // break the head's width.
  Program &frame(int c, char letter, const std::string &payload) {
    char head[8];
    snprintf(head, sizeof head, "%c%04zu", letter, payload.size());
    return send(c, head + payload);
  }
  Program &close(int c) { return op(3, c); }
  Program &shutdown(int c) { return op(4, c); }
  Program &read(int c) { return op(5, c); }
  Program &key(uint8_t scan) { return op(6, 0).raw(scan); }
  // Press and release with no clock step between them; a seed that holds a key calls key() twice
  // with advance() in between.
  Program &tap(uint8_t scan) { return key(scan).key(scan | 0x80); }
  // Shares kind 7 with advance(); bit 7 of the second byte tells them apart. The low four bits
  // hold n - 1, so 1 to 16 turns can be written, and 17 would wrap round to 1.
  Program &turns(int n) { return op(7, 0).raw(static_cast<uint8_t>((n - 1) & 15)); }
  // Runs the loop until idle, then moves the clock on (a multiple of 100 ms).
  Program &advance(int ms) { return op(7, 0).raw(static_cast<uint8_t>(128 + ms / 100)); }
  // Gives the second byte 128: the loop runs until idle and the clock stays where it is.
  Program &settle() { return advance(0); }
  // The reference points into the Program. In the seed() calls the temporary Program lives until
  // the whole statement ends, so it holds while the file is written; keeping the reference beyond
  // that statement would leave it dangling.
  const Bytes &bytes() const { return b_; }

 private:
  // Kind in the top three bits, client in the low three: op(5, 1) is 0xa1. There is room for kinds
  // 0 to 7, and kind 0 is the one send() writes by hand.
  Program &op(int kind, int c) {
    b_.push_back(static_cast<uint8_t>(kind << 5 | (c & 7)));
    return *this;
  }
  Program &raw(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  Bytes b_;
};

const std::string PROMPT = "disp\n<MNumber\n<i1\n";
const std::string MENU = "<ZMain menu\n<R1 Call history\n2 Contacts\n3 Settings\n4 Messages";

// Scan codes of the keypad (press; release has bit 7 set).
enum : uint8_t { SCAN_1 = 0x53, SCAN_2 = 0x52, SCAN_3 = 0x51, SCAN_SELECT = 0x11, SCAN_CLEAR = 0x12,
                 SCAN_W = 0x62, SCAN_Y = 0x02, SCAN_FCN = 0x73, SCAN_RESET = 0x03 };

// Each seed is one Program, written out as the bytes of its operations. The order of the calls is
// the order in the file, so a settle() or advance() stands exactly where the loop or the clock
// should move.
void connection_seeds() {
  const std::string t = "connection";
  // A frame of every command letter.
  seed(t, "frame-T", Program().frame(0, 'T', "notify\n<SOK      Back\ndisp\n<MHello\n").settle().bytes());
  seed(t, "frame-w", Program().frame(0, 'w', "disp\n<LFull\n<MScreen\n").settle().bytes());
  seed(t, "frame-M", Program().frame(0, 'M', MENU).settle().bytes());
  for (char letter : {'i', 'I', 'p', 'P'})
    seed(t, std::string("frame-") + letter,
         Program().frame(0, letter, PROMPT).frame(0, 'm', "2001").frame(0, 'G', "").settle().read(0).bytes());
  seed(t, "frame-m", Program().frame(0, 'i', PROMPT).frame(0, 'm', "12345").settle().bytes());
  seed(t, "frame-G", Program().frame(0, 'i', PROMPT).tap(SCAN_1).tap(SCAN_2).frame(0, 'G', "").read(0).bytes());
  seed(t, "frame-L", Program().frame(0, 'i', "disp\n<MCall 2001\n<i1\n").frame(0, 'L', "4").frame(0, 'G', "").bytes());
  // The two taps of SCAN_2 have no clock step between them, while 1100 ms pass before SCAN_3, so
  // the text entry gets both a quick repeat and a key after a pause.
  seed(t, "frame-S", Program()
                         .frame(0, 'i', PROMPT)
                         .frame(0, 'S', "ALPHABET")
                         .tap(SCAN_2)
                         .tap(SCAN_2)
                         .advance(1100)
                         .tap(SCAN_3)
                         .frame(0, 'G', "")
                         .read(0)
                         .bytes());
  seed(t, "frame-t", Program().frame(0, 'M', MENU).frame(0, 't', "3").settle().bytes());
  // The payloads are binary, and the length 2 is given because a string built from "\x02\x00"
  // without it would stop at the zero byte.
  seed(t, "frame-B", Program()
                         .frame(0, 'B', std::string("\x02\x01", 2))
                         .frame(0, 'B', std::string("\x03\x03", 2))
                         .frame(0, 'B', std::string("\x04\x01", 2))
                         .frame(0, 'B', std::string("\x02\x00", 2))
                         .settle()
                         .bytes());
  seed(t, "frame-W", Program().frame(0, 'W', "").frame(0, 'T', "disp\n<MHello\n").settle().bytes());
  seed(t, "frame-o", Program()
                         .frame(0, 'o', "lock")
                         .advance(6000)
                         .frame(0, 'o', "UNLOCK")
                         .frame(0, 'o', "disoff")
                         .frame(0, 'o', "dison")
                         .settle()
                         .bytes());
  // The good frame after the unknown letter is on the same connection, so the input also covers
  // what happens to the stream afterwards.
  seed(t, "frame-unknown", Program().frame(0, 'x', "nothing").frame(0, 'T', "disp\n<MA\n").bytes());

  // Keys on the screens that take them.
  seed(t, "keys-menu", Program()
                           .frame(0, 'M', MENU)
                           .tap(SCAN_W)
                           .key(SCAN_Y)
                           .advance(600)
                           .key(SCAN_Y | 0x80)
                           .tap(SCAN_SELECT)
                           .read(0)
                           .bytes());
  seed(t, "keys-input", Program()
                            .frame(0, 'p', "disp\n<MPIN\n<i1\n")
                            .tap(SCAN_1)
                            .tap(SCAN_CLEAR)
                            .tap(SCAN_3)
                            .tap(SCAN_SELECT)
                            .read(0)
                            .bytes());
  seed(t, "keys-fcn", Program().frame(0, 'T', "disp\n<MIdle\n").tap(SCAN_FCN).tap(0x21).advance(1600).tap(0x21).read(0).bytes());
  // Press and release are 12 seconds apart, which advance() writes as 128 + 120 = 248. The byte
  // can hold at most 12700 ms; a longer hold needs several advances.
  seed(t, "keys-reset-hold", Program().frame(0, 'T', "disp\n<MIdle\n").key(SCAN_RESET).advance(12000).key(SCAN_RESET | 0x80).bytes());

  // Several clients, frames in pieces, closes at awkward points.
  seed(t, "two-clients", Program()
                             .frame(0, 'T', "disp\n<MFirst\n")
                             .frame(1, 'M', MENU)
                             .settle()
                             .close(1)
                             .frame(0, 'i', PROMPT)
                             .frame(0, 'G', "")
                             .bytes());
  // The head itself is split: "T00" and "14" make T0014, and the 14 payload bytes are "disp\n" (5)
  // and "<MPieces\n" (9). Changing the text means changing the 14 by hand.
  seed(t, "frame-in-pieces", Program().send(0, "T00").turns(1).send(0, "14disp\n").turns(1).send(0, "<MPieces\n").bytes());
  // Three of the head's five bytes arrive before the close.
  seed(t, "close-inside-head", Program().send(0, "T00").close(0).bytes());
  // The head promises 400 bytes and only 10 follow.
  seed(t, "close-inside-payload", Program().send(0, "T0400disp\n<MCut").close(0).bytes());
  seed(t, "shutdown-after-G",
       Program().frame(0, 'i', PROMPT).frame(0, 'm', "9").frame(0, 'G', "").shutdown(0).settle().read(0).bytes());
  // "T-001" has the five characters of a normal head but a minus sign among the digits, which
  // frame() cannot produce.
  seed(t, "negative-length", Program().send(0, "T-001").frame(0, 'T', "disp\n<MAfter\n").bytes());
}

// ---------------------------------------------------------------- markup, menu

// One byte of choices, the text, a zero byte, the input line.
Bytes text_input(uint8_t choice, const std::string &text, const char *input) {
  // For example, choice 2, text "A" and input "12" give 02 41 00 31 32. A null input and an empty
  // one leave the same bytes after the zero, so only the choice byte can tell them apart and the
  // caller has to set its bit. The text must hold no zero byte, as the first one ends it.
  Bytes b{choice};
  append(b, text);
  b.push_back(0);
  if (input != nullptr) append(b, input);
  return b;
}

void markup_seeds() {
  struct Case {
    const char *name;
    std::string text;
    const char *input;
  };
  const Case cases[] = {
      {"worked-example", "notify\n<SOK      Back\ndisp\n<MEnter number:\n<i1\n", "2001"},
      {"reset-screen", "disp\n<MReset Failed\n\nnotify\n<M \n", nullptr},
      {"index-zero", "disp\n<MA\n<i0\n", "12"},
      {"index-one", "disp\n<MA\n<i1\n", "12"},
      {"index-two", "disp\n<MA\n<i2\n", "12"},
      {"input-joins-line", "<i1\ndisp\n<MA\n<MPIN: \n", "12"},
      {"no-display-lines", "notify\n<Sn\n<i1\n", "12"},
      {"empty-line-ends-list", "disp\n<MA\n<M\n<MB\n", nullptr},
      {"display-keyword", "display\n<MA\n", nullptr},
      {"no-keyword", "hello\ndisp\n<MA\n", nullptr},
      {"no-prefix", "disp\nHello\n", nullptr},
      {"section-again", "disp\n<MA\n<MB\ndisp\n<MC\n", nullptr},
      {"eighth-line", "disp\n<S1\n<S2\n<S3\n<S4\n<S5\n<S6\n<S7\n<S8\n", nullptr},
      {"long-line", "disp\n<S" + std::string(70, 'y') + "\n", nullptr},
      {"input-cut", "disp\n<MA\n<S" + std::string(60, 'x') + "\n<i1\n", "12345"},
      {"digit-past-six", "disp\n<MA\n<i7\n", "12"},
      {"non-digit", "disp\n<MA\n<ix\n", "12"},
      {"line-before-section", "<i1\n<MLost\ndisp\n<MA\n", ""},
      {"last-line-unterminated", "disp\n<MAB", nullptr},
      {"prefix-at-end", "disp\n<MA\n<", nullptr},
      {"keyword-at-end", "disp\n<MA\nnotify", nullptr},
      {"directive-at-end", "disp\n<MA\n<i", "12"},
      {"short-line", "disp\nX\n<MA\n", nullptr},
      {"fonts", "disp\n<Lshort\n<Mthirteen chars\n<Sa line of twenty-one\n", nullptr},
      {"seven-band-lines", "notify\n<S1\n<S2\n<S3\n<S4\n<S5\n<S6\n<S7\ndisp\n<MA\n", nullptr},
  };
  for (const Case &c : cases) {
    // Bit 1 says that there is an input line. The test is for null, not for empty, so
    // "line-before-section" with its "" still sets it.
    uint8_t choice = c.input != nullptr ? 2 : 0;
    seed("markup", c.name, text_input(choice, c.text, c.input));
  }
  seed("markup", "full-screen", text_input(1 | 2, "disp\n<MPIN\n<i1\n", "XXXX"));
  // The shift binds before the or, so this is 2 | 12 = 14: the input line's bit, and 3 in the
  // field that starts at bit 2.
  seed("markup", "under-a-band", text_input(2 | 3 << 2, "disp\n<MA\n<MB\n<i2\n", "77"));
}

void menu_seeds() {
  struct Case {
    const char *name;
    const char *text;
    const char *input;
  };
  const Case cases[] = {
      {"prefixes", "<ZMenu\n<R1 Call\n2 Book", nullptr},
      {"prefixes-combine", "<Z<R<F<Qx<Qy", nullptr},
      {"input-last-line", "A\nB", "x"},
      {"final-newline", "A\nB\n", "x"},
      {"empty-input", "A", ""},
      {"lone-less-than", "A\n<", nullptr},
      {"eighth-line", "1\n2\n3\n4\n5\n6\n7\n8", nullptr},
      {"main-menu", "<ZMain menu\n<R1 Call history\n2 Contacts\n3 Settings\n4 Messages", nullptr},
      {"settings", "<ZSettings\n<R1 Volume\n2 Ring tone\n3 Language", nullptr},
  };
  // The menu format has its input flag in bit 0, not in bit 1 as the markup format does, so the
  // choice bytes of the two cannot be exchanged.
  for (const Case &c : cases) seed("menu", c.name, text_input(c.input != nullptr ? 1 : 0, c.text, c.input));
  // The field beside the flag starts at bit 1 here; 2 << 1 puts 2 in it and leaves the input flag
  // clear.
  seed("menu", "under-a-band", text_input(2 << 1, "<ZMenu\n1 A\n2 B", nullptr));
  seed("menu", "long-line", text_input(0, "<R" + std::string(80, 'm'), nullptr));
}

// ---------------------------------------------------------------- picture

void put32(Bytes &b, size_t at, uint32_t v) {
  // Overwrites four bytes in place, lowest first, as BMP headers store their numbers: 40 at offset
  // 2 becomes 28 00 00 00. The vector must already reach at + 4; nothing here checks it.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes picture(int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // Neighbouring pixels differ (0, 0x0a0b0c, 0x141618, ...), so a shifted or swapped row shows.
  // The mask keeps 24 bits, and the product may run past 32 bits without harm because only its low
  // bits are used.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint32_t>(k * 0x0a0b0c) & 0xffffff;
  return sim::encode_panel_bmp(w, h, pixels);
}

void picture_seeds() {
  const std::string t = "picture";
  seed(t, "icon-16x16", picture(16, 16));
  seed(t, "small-8x4", picture(8, 4));
  seed(t, "volume-box-24x6", picture(24, 6));
  seed(t, "screen-160x128", picture(160, 128));  // 61494 bytes: the wallpaper's size

  // The cuts and edits below start from this one good picture. Each edit is made on a fresh copy,
  // so a seed carries only its own damage.
  Bytes b = picture(16, 16);
  seed(t, "cut-in-header", Bytes(b.begin(), b.begin() + 30));
  seed(t, "cut-before-colours", Bytes(b.begin(), b.begin() + 48));
  // Past the 54 header bytes this leaves 246 bytes of pixels: five rows of 48 and 6 bytes of the
  // sixth.
  seed(t, "cut-in-pixels", Bytes(b.begin(), b.begin() + 300));
  seed(t, "header-only", Bytes(b.begin(), b.begin() + 54));
  seed(t, "magic-only", Bytes{'B', 'M'});
  seed(t, "empty", Bytes{});
  Bytes big = b;
  put32(big, 2, 0x7fffffff);  // a file size far beyond the file
  seed(t, "size-too-large", big);
  Bytes negative = b;
  put32(negative, 2, 0x80000000);  // reads as negative
  seed(t, "size-negative", negative);
  Bytes small = b;
  put32(small, 2, 40);  // smaller than the data offset
  seed(t, "size-below-offset", small);
  Bytes past = b;
  put32(past, 10, 5000);  // data offset past the end
  seed(t, "offset-past-end", past);
  Bytes zero = b;
  put32(zero, 10, 0);  // the header read as pixels
  seed(t, "offset-zero", zero);
  Bytes wide = b;
  // Offsets 18 and 22 are the BMP width and height. The width claims 1000 over the data of a 16 x
  // 16 picture, and the height reads as -1 when taken as signed.
  put32(wide, 18, 1000);
  put32(wide, 22, 0xffffffff);
  seed(t, "odd-sizes", wide);
}

// ---------------------------------------------------------------- registry

// The eight bytes of choices, a name, the image from the base on.
Bytes registry_input(uint8_t choice, int16_t length, int16_t read_size, uint8_t order, const std::string &name,
                     const Bytes &image) {
  // Both sizes go in low byte first: 300 is 2c 01 and -5 is fb ff. The two zeros fill the choices
  // up to eight bytes, so the name starts at offset 8; its closing zero is written even when it is
  // empty.
  Bytes b{choice,
          static_cast<uint8_t>(length),
          static_cast<uint8_t>(static_cast<uint16_t>(length) >> 8),
          static_cast<uint8_t>(read_size),
          static_cast<uint8_t>(static_cast<uint16_t>(read_size) >> 8),
          order,
          0,
          0};
  append(b, name);
  b.push_back(0);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// A valid registry in the default layout, the syscfg area holding `text`.
Bytes valid_registry(const std::string &text) {
  reg_header hdr = default_reg;
  hdr.entries[1].length = static_cast<int32_t>(text.size());
  // Stamped after the length is set, since a header changed after stamping would no longer match
  // its digest.
  stamp_registry_header(&hdr);
  // The text is appended right behind these zeros, so it starts at REG_DATA_OFFSET + 512. That has
  // to stay the place the default layout gives entry 1, or the header would describe an area that
  // does not hold the text.
  Bytes image(REG_DATA_OFFSET + 512, 0);
  memcpy(image.data(), &hdr, sizeof hdr);
  append(image, text);
  return image;
}

enum : uint8_t { BASE_4096 = 1, PARTITION_64K = 2 };
// Moves the pick above the two flag bits, so the parts can be joined with |: PARTITION_64K |
// name_pick(1) is 2 | 4 = 6.
constexpr uint8_t name_pick(int k) { return static_cast<uint8_t>(k << 2); }

void registry_seeds() {
  const std::string t = "registry";
  const Bytes blank(256, 0);
  const Bytes valid = valid_registry("SIP_LOCAL_PHONE_NUM=\"2001\"\nKP_TYPE=\"1\"\n");
  seed(t, "blank-write-syscfg", registry_input(PARTITION_64K | name_pick(1), 27, 64, 0, "", blank));
  seed(t, "blank-short-partition", registry_input(name_pick(0), 16, 16, 0, "", blank));
  seed(t, "valid-read-syscfg", registry_input(PARTITION_64K | name_pick(1), 40, 256, 0, "", valid));
  seed(t, "valid-write-hwinfo", registry_input(PARTITION_64K | name_pick(0), 300, 512, 0, "", valid));
  seed(t, "valid-base-4096", registry_input(BASE_4096 | PARTITION_64K | name_pick(1), 12, 100, 0, "", valid));
  seed(t, "valid-short-partition", registry_input(name_pick(1), 100, 100, 0, "", valid));
  seed(t, "valid-large-write", registry_input(PARTITION_64K | name_pick(1), 9000, 9000, 1, "", valid));
  // One byte more than the 512 that valid_registry() leaves in front of the syscfg text.
  seed(t, "valid-overflow", registry_input(PARTITION_64K | name_pick(0), 513, 16, 0, "", valid));
  seed(t, "valid-negative-sizes", registry_input(PARTITION_64K | name_pick(1), -1, -5, 0, "", valid));
  // The only seed here that carries a name of its own, which goes with pick 7.
  seed(t, "valid-name-from-input", registry_input(PARTITION_64K | name_pick(7), 8, 8, 0, "syscfg", valid));
  seed(t, "valid-unknown-name", registry_input(PARTITION_64K | name_pick(3), 8, 8, 0, "", valid));

  // A table that a good digest still does not make sound.
  reg_header odd = default_reg;
  // The numbers sit where sums go wrong: a negative capacity, the largest signed 32-bit length,
  // and a capacity 15 below that limit. The 16 characters are copied without their terminator, so
  // the name has no zero byte among them.
  odd.entries[0].capacity = -4096;
  odd.entries[1].length = 0x7fffffff;
  memcpy(odd.entries[2].name, "sixteen-chars-xx", 16);
  odd.entries[2].capacity = 0x7ffffff0;
  // Stamping comes last so that the digest matches the bad values and does not itself give a
  // reason to turn the table down.
  stamp_registry_header(&odd);
  Bytes damaged(sizeof odd);
  memcpy(damaged.data(), &odd, sizeof odd);
  seed(t, "damaged-table", registry_input(PARTITION_64K | name_pick(1), 4, 4, 0, "", damaged));
}

}  // namespace

}  // namespace seeds

int main(int argc, char **argv) {
  using namespace seeds;
  // Exactly one argument is taken; anything else prints the usage and returns 2 before any folder
  // is made.
  if (argc != 2) {
    fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  // Must come before the writers, which all reach the disk through seed(). They share nothing
  // else, so their order among themselves is free.
  g_out = argv[1];
  connection_seeds();
  markup_seeds();
  menu_seeds();
  picture_seeds();
  registry_seeds();
  syscfg_seeds();
  clock_socket_seeds();
  client_packets_seeds();
  uictl_seeds();
  picture_tool_seeds();
  sim_request_seeds();
  key_redraw_seeds();
  return 0;
}
