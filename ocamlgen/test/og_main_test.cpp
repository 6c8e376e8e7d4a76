// The ormelgen command line as a user meets it: exact output, error text and exit status of
// every option, conflict and mistake, and the settings each command line gives the emitters.
#include "og_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "og_options.h"
#include "ormel/failure.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
namespace ocaml = ormelgen_emit::ocaml;
using og_main::output_mode;

const std::string prog = "ormelgen";

std::string usage() {
  auto text = og_test::read_file(fs::path(ORMEL_TEST_DATA) / "usage.txt");
  for (auto at = text.find("PROG"); at != std::string::npos; at = text.find("PROG"))
    text.replace(at, 4, prog);
  return text;
}

std::string conflict(const std::string& label) {
  return "Command-line parameter \"" + label +
         "\" is set multiple times\nto incompatible values.\n";
}

struct cli_case {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;  // "USAGE" stands for the full usage text
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = og_test::fresh_dir("cli");
    og_test::write_file(dir_ / "foo.ormel", "type t = int\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  og_test::result run(std::vector<std::string> args) {
    args.insert(args.begin(), prog);
    return og_test::run_program(ORMELGEN, args, dir_);
  }

  fs::path dir_;
};

TEST_F(CommandLine, OutputsErrorsAndStatuses) {
  const std::string pp_conflict =
      "Only one of `-type-conv`, `-deriving-conv`, `-type-attr` could be specified. `-type-attr` "
      "may be used muliple times\n";
  const std::vector<cli_case> cases = {
      {{"-help"}, 0, "USAGE", ""},
      {{"--help"}, 0, "USAGE", ""},
      {{"-rec", "-help", "-zzz"}, 0, "USAGE", ""},
      {{"-version"}, 0, "2.9.1\n", ""},
      {{"-o", "x", "-version", "-zzz", "a", "b"}, 0, "2.9.1\n", ""},
      {{"-zzz"}, 2, "", prog + ": unknown option '-zzz'.\nUSAGE"},
      {{"-"}, 2, "", prog + ": unknown option '-'.\nUSAGE"},
      {{"-zzz=1"}, 2, "", prog + ": unknown option '-zzz=1'.\nUSAGE"},
      {{"-o"}, 2, "", prog + ": option '-o' needs an argument.\nUSAGE"},
      {{"-pos-lnum", "abc"},
       2,
       "",
       prog + ": wrong argument 'abc'; option '-pos-lnum' expects an integer.\nUSAGE"},
      {{"-pos-lnum=abc"},
       2,
       "",
       prog + ": wrong argument 'abc'; option '-pos-lnum=abc' expects an integer.\nUSAGE"},
      {{"-pos-lnum", "4611686018427387904"},
       2,
       "",
       prog +
           ": wrong argument '4611686018427387904'; option '-pos-lnum' expects an integer.\nUSAGE"},
      {{"-rec=1"},
       2,
       "",
       prog + ": wrong argument '1'; option '-rec=1' expects no argument.\nUSAGE"},
      {{"-help=x"},
       2,
       "",
       prog + ": wrong argument 'x'; option '-help=x' expects no argument.\nUSAGE"},
      {{"-j", "-b", "foo.ormel"}, 1, "", conflict("output type")},
      {{"-t", "-v"}, 1, "", conflict("output type")},
      {{"-o", "a", "-o", "b"}, 1, "", conflict("output prefix")},
      {{"-j-custom-fields", "f", "-j-strict-fields"}, 1, "", conflict("unknown field handler")},
      {{"-pos-fname", "a", "-pos-fname", "b"}, 1, "", conflict("pos-fname")},
      {{"-pos-lnum", "1", "-pos-lnum", "0x2"}, 1, "", conflict("pos-lnum")},
      {{"-j-pp", "f", "-j-pp", "g"}, 1, "", conflict("-j-pp")},
      {{"-type-conv", "a", "-type-attr", "b"}, 1, "", pp_conflict},
      {{"-deriving-conv", "a", "-type-conv", "b"}, 1, "", pp_conflict},
      // A conflict ends the parsing at once: the unknown option after it is never seen.
      {{"-o", "a", "-o", "b", "-zzz"}, 1, "", conflict("output prefix")},
      {{"foo.ormel", "bar.ormel"}, 1, "", "USAGE"},
      {{"-list"}, 1, "", "Undefined output file names\n"},
      {{"-dep", "-o", "-", "foo.ormel"}, 1, "", "Undefined output file names\n"},
      {{"-list", "foo.ormel"},
       0,
       "foo_t.mli foo_t.ml foo_b.mli foo_b.ml foo_j.mli foo_j.ml foo_v.mli foo_v.ml\n",
       ""},
      // Neither mode opens the schema: a missing file is no error.
      {{"-list", "gone/x.ormel", "-o", "gen/foo"},
       0,
       "gen/foo_t.mli gen/foo_t.ml gen/foo_b.mli gen/foo_b.ml gen/foo_j.mli gen/foo_j.ml "
       "gen/foo_v.mli gen/foo_v.ml\n",
       ""},
      {{"-dep", "-o", "gen/foo", "other.ormel"},
       0,
       "gen/foo_t.mli: gen/foo.ormel\ngen/foo_t.ml: gen/foo.ormel\ngen/foo_b.mli: gen/foo.ormel\n"
       "gen/foo_b.ml: gen/foo.ormel\ngen/foo_j.mli: gen/foo.ormel\ngen/foo_j.ml: gen/foo.ormel\n"
       "gen/foo_v.mli: gen/foo.ormel\ngen/foo_v.ml: gen/foo.ormel\n",
       ""},
      {{"-dep", "lib.json"},
       0,
       "lib.json_t.mli: lib.json.ormel\nlib.json_t.ml: lib.json.ormel\n"
       "lib.json_b.mli: lib.json.ormel\nlib.json_b.ml: lib.json.ormel\n"
       "lib.json_j.mli: lib.json.ormel\nlib.json_j.ml: lib.json.ormel\n"
       "lib.json_v.mli: lib.json.ormel\nlib.json_v.ml: lib.json.ormel\n",
       ""},
      // The type module alone, both texts on standard output.
      {{"-t", "-o", "-", "foo.ormel"},
       0,
       "struct\n(* Auto-generated from \"foo.ormel\" *)\n[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\n"
       "type t = int\n\nend :\nsig\n(* Auto-generated from \"foo.ormel\" *)\n"
       "[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\ntype t = int\n\nend\n",
       ""},
      // Modes of the serializer generators end cleanly until they exist.
      // -j-std alone selects the legacy JSON mode: types, functions and creators in one module.
      {{"-j-std", "-o", "-", "foo.ormel"},
       0,
       "struct\n(* Auto-generated from \"foo.ormel\" *)\n[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\n"
       "type t = int\n\n"
       "let write_t = (\n  Yojson.Safe.write_int\n)\n"
       "let string_of_t ?(len = 1024) x =\n  let ob = Buffer.create len in\n  write_t ob x;\n"
       "  Buffer.contents ob\n"
       "let read_t = (\n  Ormelgen_runtime.Oj_run.read_int\n)\n"
       "let t_of_string s =\n  Ormelgen_runtime.Oj_run.of_string read_t s\n"
       "\nend :\nsig\n(* Auto-generated from \"foo.ormel\" *)\n"
       "[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\ntype t = int\n\n"
       "val write_t :\n  Buffer.t -> t -> unit\n  (** Output a JSON value of type {!type:t}. *)\n\n"
       "val string_of_t :\n  ?len:int -> t -> string\n  (** Serialize a value of type {!type:t}\n"
       "      into a JSON string.\n      @param len specifies the initial length\n"
       "                 of the buffer used internally.\n                 Default: 1024. *)\n\n"
       "val read_t :\n  Yojson.Safe.lexer_state -> Lexing.lexbuf -> t\n"
       "  (** Input JSON data of type {!type:t}. *)\n\n"
       "val t_of_string :\n  string -> t\n  (** Deserialize JSON data of type {!type:t}. *)\n\n"
       "\n\nend\n",
       ""},
      // The BuckleScript codecs, both texts on standard output.
      {{"-bs", "-o", "-", "foo.ormel"},
       0,
       "struct\n(* Auto-generated from \"foo.ormel\" *)\n[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\n"
       "type t = T.t\n\nlet write_t = (\n  Ormelgen_codec_runtime.Encode.int\n)\n"
       "let read_t = (\n  Ormelgen_codec_runtime.Decode.int\n)\n\nend :\nsig\n"
       "(* Auto-generated from \"foo.ormel\" *)\n[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n\n"
       "type t = T.t\n\nval read_t :  t Ormelgen_codec_runtime.Decode.t\n\n"
       "val write_t :  t Ormelgen_codec_runtime.Encode.t\n\n\nend\n",
       ""},
  };
  const auto text = usage();
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out == "USAGE" ? text : c.out);
    auto err = c.err;
    if (const auto at = err.find("USAGE"); at != std::string::npos) err.replace(at, 5, text);
    EXPECT_EQ(r.err, err);
  }
}

TEST_F(CommandLine, UnreadableSchemaIsAFatalErrorWithStatusTwo) {
  const auto r = run({"-v", "missing.ormel"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("Fatal error: exception ")) << r.err;
  EXPECT_NE(r.err.find("missing.ormel"), std::string::npos) << r.err;
}

// Output that cannot be written is a failure of the run, not a success.
TEST_F(CommandLine, FullStandardOutputIsAFatalErrorWithStatusTwo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const auto* args :
       {"-v -o - foo.ormel", "-list foo.ormel", "-dep foo.ormel", "-version", "-help", "--help"}) {
    SCOPED_TRACE(args);
    const auto r = og_test::run_program(
        "/bin/sh", {"sh", "-c", std::string("'") + ORMELGEN + "' " + args + " > /dev/full"}, dir_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Fatal error: exception standard output: No space left on device\n");
  }
}

// A shell command run in the test directory, with ormelgen as $0.
og_test::result run_shell(const fs::path& dir, const std::string& command) {
  return og_test::run_program("/bin/sh", {"sh", "-c", command, ORMELGEN}, dir);
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A schema that cannot be read is an error, never an empty schema, and nothing is written;
// an input that would never end stops at its first error.
TEST_F(CommandLine, ReadErrorsAndEndlessInputs) {
  const struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {R"("$0" -v /proc/self/mem -o out)", 2,
       "Fatal error: exception /proc/self/mem: Input/output error\n"},
      {R"("$0" -v -o out <&-)", 2, "Fatal error: exception <stdin>: Bad file descriptor\n"},
      {R"(yes 'type t = int $' | "$0" -v -o out)", 1,
       "File \"<stdin>\", line 1, characters 13-14\nIllegal character \"$\"\n"},
      {R"("$0" -v /dev/zero -o out)", 1,
       "File \"/dev/zero\", line 1, characters 0-1\nIllegal character \"\\000\"\n"},
  };
  const auto before = listing(dir_);
  for (const auto& c : cases) {
    const auto r = run_shell(dir_, c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
    EXPECT_EQ(r.out, "") << c.command;
    EXPECT_EQ(listing(dir_), before) << c.command;
  }
}

// A write that fails half-way (here at the file-size limit) leaves the previous pair of
// files byte for byte, and no temporary file: neither file is replaced when only the larger
// one fails.
TEST_F(CommandLine, FailedWriteKeepsThePreviousFiles) {
  std::string schema;
  for (int i = 0; i < 200; ++i)
    schema += "type r" + std::to_string(i) + " = { a : int; ?b : string option; ~c : int list }\n";
  og_test::write_file(dir_ / "big.ormel", schema);
  ASSERT_EQ(run({"-v", "big.ormel"}).status, 0);
  const auto mli = fs::file_size(dir_ / "big_v.mli");
  const auto ml = fs::file_size(dir_ / "big_v.ml");
  const std::pair sizes{std::min(mli, ml), std::max(mli, ml)};
  ASSERT_GT(sizes.second, sizes.first + 2048);
  // Limits in blocks of 512 bytes: below both files, and between the two.
  for (const auto blocks : {std::uintmax_t{1}, (sizes.first + 1024) / 512}) {
    SCOPED_TRACE(blocks);
    og_test::write_file(dir_ / "big_v.mli", "old interface\n");
    og_test::write_file(dir_ / "big_v.ml", "old implementation\n");
    const auto before = listing(dir_);
    const auto r = run_shell(
        dir_, "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" -v big.ormel");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("Fatal error: exception big_v.ml")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": File too large\n")) << r.err;
    EXPECT_EQ(og_test::read_file(dir_ / "big_v.mli"), "old interface\n");
    EXPECT_EQ(og_test::read_file(dir_ / "big_v.ml"), "old implementation\n");
    EXPECT_EQ(listing(dir_), before);
  }
}

// A run ended by SIGTERM or SIGINT while it writes (here as soon as a temporary file is there)
// leaves the previous pair of files byte for byte, and no temporary file.
TEST_F(CommandLine, RunEndedBySignalKeepsThePreviousFiles) {
  std::string schema;
  for (int i = 0; i < 40000; ++i)
    schema += "type r" + std::to_string(i) + " = { a : int; ?b : string option; ~c : int list }\n";
  og_test::write_file(dir_ / "big.ormel", schema);
  for (const std::string signal : {"TERM", "INT"}) {
    SCOPED_TRACE(signal);
    og_test::write_file(dir_ / "big_v.mli", "old interface\n");
    og_test::write_file(dir_ / "big_v.ml", "old implementation\n");
    const auto before = listing(dir_);
    // A background job of a shell would ignore SIGINT.
    const auto r = run_shell(dir_,
                             "env --default-signal=INT \"$0\" -v big.ormel & job=$!\n"
                             "until ls | grep -q '[.]tmp'; do sleep 0.002; done\n"
                             "kill -" +
                                 signal + " $job; wait $job; echo $?");
    EXPECT_EQ(r.out, signal == "TERM" ? "143\n" : "130\n");
    // Compared as truth values: a failure would print megabytes of generated code.
    EXPECT_TRUE(og_test::read_file(dir_ / "big_v.mli") == "old interface\n");
    EXPECT_TRUE(og_test::read_file(dir_ / "big_v.ml") == "old implementation\n");
    EXPECT_EQ(listing(dir_), before);
  }
}

// Which calls of `syscall`, counted from 1 in the trace of one process, hold `text`.
std::vector<int> calls_holding(const std::string& trace, const std::string& syscall,
                               const std::string& text) {
  std::vector<int> found;
  std::istringstream lines(trace);
  int call = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(syscall + "(") == std::string::npos) continue;
    ++call;
    if (line.find(text) != std::string::npos) found.push_back(call);
  }
  return found;
}

// A run ended by SIGHUP, SIGINT or SIGTERM as a file is changed leaves both files old or both
// new, and no temporary file, and dies of the signal. strace holds the run at each moment: it
// sends the signal as the run enters the system call, which completes before the signal can be
// delivered, so the signal lands just after the call.
TEST_F(CommandLine, RunEndedBySignalAsFilesChangeLeavesAWholePair) {
  og_test::write_file(dir_ / "s.ormel", "type r = { a : int; ?b : string option }\n");
  // A run undisturbed writes the new files and shows which calls create the temporaries. Its
  // status is not checked: the sanitizers' leak check fails under strace.
  run_shell(dir_, "strace -f -o trace -e trace=openat \"$0\" -v s.ormel");
  const std::pair created{og_test::read_file(dir_ / "s_v.mli"),
                          og_test::read_file(dir_ / "s_v.ml")};
  const auto temporaries = calls_holding(og_test::read_file(dir_ / "trace"), "openat", ".tmp");
  fs::remove(dir_ / "trace");
  ASSERT_EQ(temporaries.size(), 2U);
  const std::pair<std::string, std::string> old{"old interface\n", "old implementation\n"};
  const struct {
    std::string moment, syscall;
    int call;
    bool replaced;
  } moments[] = {
      {"interface's temporary created", "openat", temporaries[0], false},
      {"implementation's temporary created", "openat", temporaries[1], false},
      {"interface renamed", "rename", 1, true},
  };
  const std::pair<std::string, int> signals[] = {
      {"HUP", SIGHUP}, {"INT", SIGINT}, {"TERM", SIGTERM}};
  for (const auto& m : moments)
    for (const auto& [name, number] : signals) {
      SCOPED_TRACE(m.moment + ", SIG" + name);
      og_test::write_file(dir_ / "s_v.mli", old.first);
      og_test::write_file(dir_ / "s_v.ml", old.second);
      const auto before = listing(dir_);
      const auto r = run_shell(dir_, "exec strace -f -o /dev/null -e trace=" + m.syscall +
                                         " -e inject=" + m.syscall + ":signal=" + name +
                                         ":when=" + std::to_string(m.call) + " \"$0\" -v s.ormel");
      EXPECT_EQ(r.status, 128 + number) << r.err;
      const std::pair pair{og_test::read_file(dir_ / "s_v.mli"),
                           og_test::read_file(dir_ / "s_v.ml")};
      EXPECT_EQ(pair, m.replaced ? created : old);
      EXPECT_EQ(listing(dir_), before);
    }
}

// A large output goes to its files while it is made, yet which error a run reports does not
// depend on the output's size: a schema error that a mode finds while writing its code, after a
// write failed (here at the file-size limit), is still the one reported; without one, the
// write error is. Either way the previous files stay as they were. The schema's 2,000 records
// make every mode's text many times the size at which it goes out in pieces.
TEST_F(CommandLine, LargeOutputReportsALateSchemaErrorBeforeAWriteError) {
  std::string schema;
  for (int i = 0; i < 2000; ++i)
    schema += "type r" + std::to_string(i) + " = { a : int; ?b : string option; ~c : int list }\n";
  const std::string object = "type o = { x : int } <ocaml repr=\"object\">\n";
  const std::string objects_error =
      "File \"s.ormel\", line 2001, characters 9-42:\nSorry, OCaml objects are not supported\n";
  const std::string json_name = "type d = { a <json name=\"x\"> : int; x : int }\n";
  const std::string json_name_error =
      "File \"s.ormel\", line 2001, characters 36-43:\nThe JSON name \"x\" is already used by "
      "another field of this record\n";
  struct write_case {
    std::string mode, late, err;  // no `err`: the write error
  };
  const std::vector<write_case> cases = {
      {"-t", "", ""},
      {"-b", "", ""},
      {"-j", "", ""},
      {"-bs", "", ""},
      {"-v", "", ""},
      {"-b", object, objects_error},
      {"-j", object, objects_error},
      // Found while mapping the definitions as written, after the interface of the groups
      // before went to its file.
      {"-j", json_name, json_name_error},
      {"-bs", json_name, json_name_error},
      {"-bs",
       "type k = (string wrap <ocaml t=\"string\" wrap=\"Fun.id\" unwrap=\"Fun.id\"> * int) list "
       "<json repr=\"object\">\n",
       "File \"s.ormel\", line 2001, characters 9-103:\nThe keys of a list with <json "
       "repr=\"object\"> cannot have an OCaml wrap in -bs mode: the codec runtime reads and "
       "writes them as plain strings\n"},
      {"-v", "type v = [ A of { x : int <ocaml validator=\"f\"> } ] <ocaml repr=\"classic\">\n",
       "File \"s.ormel\", line 2001, characters 11-49:\nCannot validate a variant whose "
       "argument is an inline record (not supported by OCaml); use a named record type "
       "instead\n"},
  };
  for (const auto& [mode, late, err] : cases) {
    SCOPED_TRACE(mode + " " + late);
    const auto base = "s_" + mode.substr(1);
    og_test::write_file(dir_ / "s.ormel", schema + late);
    og_test::write_file(dir_ / (base + ".mli"), "old interface\n");
    og_test::write_file(dir_ / (base + ".ml"), "old implementation\n");
    const auto before = listing(dir_);
    const auto r = run_shell(dir_, "trap '' XFSZ; ulimit -f 1; exec \"$0\" " + mode + " s.ormel");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, err.empty() ? 2 : 1);
    EXPECT_EQ(r.err,
              err.empty() ? "Fatal error: exception " + base + ".ml: File too large\n" : err);
    EXPECT_EQ(og_test::read_file(dir_ / (base + ".mli")), "old interface\n");
    EXPECT_EQ(og_test::read_file(dir_ / (base + ".ml")), "old implementation\n");
    EXPECT_EQ(listing(dir_), before);
  }
}

TEST_F(CommandLine, SchemaErrorLeavesNoOutputBehind) {
  og_test::write_file(dir_ / "bad.ormel", "type t = int\ntype u = { }\n");
  og_test::write_file(dir_ / "bad_v.ml", "old text");
  const auto r = run({"-v", "bad.ormel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "File \"bad.ormel\", line 2, characters 9-12:\nEmpty record (not valid in OCaml)\n");
  EXPECT_EQ(og_test::read_file(dir_ / "bad_v.ml"), "old text");
  EXPECT_FALSE(fs::exists(dir_ / "bad_v.mli"));
}

// When several steps fail, the earliest step's failure is reported, whatever the order in which
// the steps' work is done. -v's record creators fail on a field without a default, the type
// definitions (made later) on an empty record or a cyclic abbreviation; the Biniou hash check
// runs after the mapping of every definition, which fails on an incomplete wrap annotation (here
// in a definition that comes after the clashing record, since it uses it). The record creators'
// declarations are made with the interface, ahead of the code: their failure comes before that
// of the code of a group written earlier (`v` and `z` come first), in every mode with creators.
TEST_F(CommandLine, ReportsTheFailureOfTheEarliestStep) {
  struct error_case {
    std::string mode, schema, err;
  };
  const std::string no_default = "type r = { ~x : u }\ntype u = { a : int }\n";
  const std::string no_default_err =
      "File \"s.ormel\", line 1, characters 11-17:\nMissing default field value\n";
  const std::string inline_record =
      no_default +
      "type v = [ A of { x : int <ocaml validator=\"f\"> } ] <ocaml repr=\"classic\">\n";
  const std::string inline_record_at = "File \"s.ormel\", line 3, characters 11-49:\n";
  const std::string table_of_ints = no_default + "type z = int list <biniou repr=\"table\">\n";
  const std::string clash = "type r = { aaazaa : int; cctakw : int }\n";
  const std::vector<error_case> cases = {
      {"-v", no_default,
       "File \"s.ormel\", line 1, characters 11-17:\nMissing default field value\n"},
      {"-v", no_default + "type e = { }\n",
       "File \"s.ormel\", line 3, characters 9-12:\nEmpty record (not valid in OCaml)\n"},
      // The record's creator fails in its group's text, the wrap in the mapping of a later
      // group, which comes first.
      {"-v", no_default + "type w = r wrap <ocaml t=\"x\">\n",
       "File \"s.ormel\", line 3, characters 8-29:\nIncomplete annotation. Missing t, wrap or "
       "unwrap\n"},
      {"-v", no_default + "type c = d list\ntype d = c option\n",
       "File \"s.ormel\", line 3, characters 0-15:\nType c is a cyclic abbreviation (not valid in "
       "OCaml): put a record or a sum type on its cycle\n"},
      {"-t", clash,
       "File \"s.ormel\", line 1, characters 11-23:\nDefinition of record field name aaazaa.\n"
       "File \"s.ormel\", line 1, characters 25-37:\nDefinition of record field name cctakw.\n\n"
       "Both aaazaa and cctakw have the same hash -487137543 which\nmakes them "
       "indistinguishable once in the Biniou format.\nUse different names.\n"},
      {"-t", clash + "type w = r wrap <ocaml t=\"x\">\n",
       "File \"s.ormel\", line 2, characters 8-29:\nIncomplete annotation. Missing t, wrap or "
       "unwrap\n"},
      {"-biniou", inline_record, no_default_err},
      {"-json", inline_record, no_default_err},
      {"-v", inline_record, no_default_err},
      {"-b", inline_record,
       inline_record_at + "Cannot write or read a variant whose argument is an inline record in "
                          "Biniou (not supported by OCaml); use a named record type instead\n"},
      {"-j", inline_record,
       inline_record_at + "Cannot write JSON for a variant whose argument is an inline record "
                          "(not supported by OCaml); use a named record type instead\n"},
      {"-bs", inline_record,
       inline_record_at + "Cannot read or write a variant whose argument is an inline record in "
                          "-bs mode (not supported by OCaml); use a named record type instead\n"},
      {"-biniou", table_of_ints, no_default_err},
      {"-b", table_of_ints, "File \"s.ormel\", line 3, characters 8-12:\nNot a record type\n"},
  };
  for (const auto& [mode, schema, err] : cases) {
    og_test::write_file(dir_ / "s.ormel", schema);
    const auto r = run({mode, "s.ormel", "-o", "-"});
    EXPECT_EQ(r.status, 1) << mode << " " << schema;
    EXPECT_EQ(r.err, err) << mode << " " << schema;
    EXPECT_EQ(r.out, "") << mode << " " << schema;
  }
}

// OCaml reads `[ ]` only as a whole type definition: each mode that writes OCaml refuses an
// empty sum anywhere else, at the sum, and accepts it as a definition that others name, but
// -bs, whose OCaml 4.06 has no empty variant type: it refuses every empty sum, the first one
// whose codec it writes.
TEST_F(CommandLine, EmptySumOnlyAsAWholeDefinitionInEveryMode) {
  const std::vector<std::vector<std::string>> modes = {
      {"-t"}, {"-b"}, {"-j"}, {"-v"}, {"-bs"}, {"-biniou"}, {"-json"}, {"-validate"}, {}};
  struct refused_case {
    std::string schema, at;
  };
  const std::vector<refused_case> refused = {
      {"type u = [ ] list\n", "line 1, characters 9-12"},
      {"type r = { a : int; b : [ ] option }\n", "line 1, characters 24-27"},
      {"type s = [ A of [ ] ]\n", "line 1, characters 16-19"},
      {"type s = [ A of [ ] ] <ocaml repr=\"classic\">\n", "line 1, characters 16-19"},
      {"type t = [ ] <ocaml repr=\"classic\"> list\n", "line 1, characters 9-35"},
      {"type s = [ A of { x : [ ] list } ] <ocaml repr=\"classic\">\n",
       "line 1, characters 22-25"},
      {"type p = (int * [ ])\n", "line 1, characters 16-19"},
      {"type 'a id = 'a\ntype a = [ ] id\n", "line 2, characters 9-12"},
      {"type w = [ ] wrap\n", "line 1, characters 9-12"},
      {"type e = [ ]\ntype n = [ inherit e ] nullable\n", "line 2, characters 9-22"},
  };
  for (const auto& mode : modes) {
    auto args = mode;
    args.insert(args.end(), {"s.ormel", "-o", "-"});
    const auto context = (mode.empty() ? "default mode" : mode[0]) + " ";
    for (const auto& [schema, at] : refused) {
      og_test::write_file(dir_ / "s.ormel", schema);
      const auto r = run(args);
      EXPECT_EQ(r.status, 1) << context << schema;
      EXPECT_EQ(r.err, "File \"s.ormel\", " + at +
                           ":\nEmpty sum inside a type expression (not valid in OCaml); use a "
                           "named type instead\n")
          << context << schema;
      EXPECT_EQ(r.out, "") << context << schema;
    }
    og_test::write_file(dir_ / "s.ormel",
                        "type e = [ ]\ntype u = { a : e list; b : e option }\n"
                        "type w = [ ] wrap <ocaml module=\"W\">\n");
    const auto r = run(args);
    if (mode == std::vector<std::string>{"-bs"})
      EXPECT_EQ(r.err,
                "File \"s.ormel\", line 3, characters 9-12:\nAn empty sum cannot be read or "
                "written in -bs mode: its OCaml type (type t = |) needs OCaml 4.07, and "
                "BuckleScript is OCaml 4.06\n");
    else
      EXPECT_EQ(r.status, 0) << context << r.err;
  }
}

TEST_F(CommandLine, WritesBothFilesWholeAndTruncatesOldOnes) {
  fs::create_directories(dir_ / "sub");
  og_test::write_file(dir_ / "sub" / "a b.ormel", "type t = int\n");
  og_test::write_file(dir_ / "sub" / "a b_v.ml", std::string(10000, 'x'));
  const auto r = run({"-v", "sub/a b.ormel"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto header =
      "(* Auto-generated from \"a b.ormel\" *)\n[@@@ocaml.warning \"-27-30-32-33-35-39\"]\n";
  const auto ml = og_test::read_file(dir_ / "sub" / "a b_v.ml");
  const auto mli = og_test::read_file(dir_ / "sub" / "a b_v.mli");
  EXPECT_TRUE(ml.starts_with(header)) << ml;
  EXPECT_TRUE(mli.starts_with(header)) << mli;
  EXPECT_EQ(ml.find('x'), std::string::npos);
  EXPECT_NE(mli.find("val validate_t :"), std::string::npos);
}

// Without a mode option: one module named after the schema, with its Biniou functions.
TEST_F(CommandLine, DefaultModeWritesOneModule) {
  const auto r = run({"foo.ormel"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto mli = og_test::read_file(dir_ / "foo.mli");
  EXPECT_NE(mli.find("type t = int\n"), std::string::npos) << mli;
  EXPECT_NE(mli.find("val read_t :"), std::string::npos) << mli;
  EXPECT_NE(og_test::read_file(dir_ / "foo.ml").find("let read_t = ("), std::string::npos);
}

TEST_F(CommandLine, SchemaOnStandardInput) {
  auto run_stdin = [&](std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), prog);
    return og_test::run_program(ORMELGEN, args, dir_, input);
  };
  const auto ok = run_stdin({"-v"}, "type t = int\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(ok.out.starts_with("struct\n(* Auto-generated from stdin *)\n")) << ok.out;
  EXPECT_TRUE(ok.out.ends_with("\nend\n"));
  EXPECT_NE(ok.out.find("\nend :\nsig\n(* Auto-generated from stdin *)\n"), std::string::npos);

  const auto bad = run_stdin({"-v"}, "type u = { }\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "File \"<stdin>\", line 1, characters 9-12:\nEmpty record (not valid in OCaml)\n");
  const auto renamed =
      run_stdin({"-v", "-pos-fname", "x.ormel", "-pos-lnum", "10"}, "type u = { }\n");
  EXPECT_EQ(renamed.err,
            "File \"x.ormel\", line 10, characters 9-12:\nEmpty record (not valid in OCaml)\n");
}

// The settings that reach the entry point, read from the plan without running it.
TEST(Plan, ModesNamesAndSettings) {
  struct plan_case {
    std::vector<std::string> args;
    output_mode mode;
    std::optional<std::string> output_base;
    std::optional<std::string> type_aliases;
    bool with_create;
  };
  const std::vector<plan_case> cases = {
      {{"foo.ormel"}, output_mode::Biniou, "foo", std::nullopt, true},
      {{"-j-std", "foo.ormel"}, output_mode::Json, "foo", std::nullopt, true},
      {{"-j-strict-fields", "foo.ormel"}, output_mode::Json, "foo", std::nullopt, true},
      {{"-j", "-j-std", "foo.ormel"}, output_mode::J, "foo_j", "Foo_t", false},
      {{"-j", "-j", "foo.ormel"}, output_mode::J, "foo_j", "Foo_t", false},
      {{"-j", "-o", "-", "-extend", "M", "foo.ormel"}, output_mode::J, std::nullopt, "T", false},
      {{"-j", "-extend", "M", "foo.ormel"}, output_mode::J, "foo_j", "M", false},
      {{"-t", "-extend", "M", "foo.ormel"}, output_mode::T, "foo_t", "M", false},
      {{"-t", "foo.ormel"}, output_mode::T, "foo_t", std::nullopt, false},
      {{"-bs", "dir/foo.ormel"}, output_mode::Bucklescript, "dir/foo_bs", "Foo_t", false},
      {{"-j", "foo.json"}, output_mode::J, "foo.json_j", "Foo.json_t", false},
      {{"-v", "gen/_x.ormel"}, output_mode::V, "gen/_x_v", "_x_t", true},
      {{"-v"}, output_mode::V, std::nullopt, "T", true},
      {{"-v", "-o", "-", "foo.ormel"}, output_mode::V, std::nullopt, "T", true},
      {{"-validate", "-o", "out/", "foo.ormel"}, output_mode::Validate, "out/", std::nullopt, true},
      {{"-b", "-o", "out/", "foo.ormel"}, output_mode::B, "out/_b", "Out_t", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{prog};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(argv.back());
    const auto p = og_main::make_plan(argv);
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_EQ(p.settings.output_base, c.output_base);
    EXPECT_EQ(p.settings.type_aliases, c.type_aliases);
    EXPECT_EQ(p.settings.with_create, c.with_create);
  }
}

og_main::plan plan_of(std::vector<std::string> args) {
  args.insert(args.begin(), prog);
  return og_main::make_plan(args);
}

TEST(Plan, FlagsAndValues) {
  EXPECT_FALSE(plan_of({"-j-defaults", "-b", "f.ormel"}).settings.force_defaults);
  EXPECT_TRUE(plan_of({"-j-defaults", "-j", "f.ormel"}).settings.force_defaults);
  EXPECT_TRUE(plan_of({"-j-defaults", "-json", "f.ormel"}).settings.force_defaults);

  const auto t = plan_of({"-t"}).settings;
  EXPECT_FALSE(t.with_fundefs);
  EXPECT_TRUE(t.with_typedefs);
  const auto p =
      plan_of({"-ntd", "-nfd", "-ntd", "-rec", "-pos-fname", "x", "-pos-lnum", "-0x1_f"});
  EXPECT_FALSE(p.settings.with_typedefs);
  EXPECT_FALSE(p.settings.with_fundefs);
  EXPECT_TRUE(p.settings.all_rec);
  EXPECT_EQ(p.settings.pos_fname, "x");
  EXPECT_EQ(p.settings.pos_lnum, -31);
  EXPECT_EQ(p.settings.ocaml_version, std::make_pair(4, 13));

  const auto j = plan_of({"-j", "-std-json", "-j-pp", "pp", "-j-strict-fields"}).json;
  EXPECT_TRUE(j.std_json);
  EXPECT_EQ(j.preprocess_input, "pp");
  EXPECT_EQ(j.unknown_field_handler_expr, "!Ormelgen_runtime.Util.Json.unknown_field_handler");
  EXPECT_EQ(
      plan_of({"-j-custom-fields=f", "-j-custom-fields", "f"}).json.unknown_field_handler_expr,
      "f");
  EXPECT_EQ(plan_of({"-extend", "A", "-extend", "B", "x.ormel"}).settings.type_aliases, "B");
}

TEST(Plan, OpensKeepCommandLineOrder) {
  EXPECT_EQ(plan_of({"-open", "A, B  C", "-open", "D"}).settings.opens,
            (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(plan_of({"-open=,A ,B,"}).settings.opens, (std::vector<std::string>{"A", "B"}));
}

TEST(Plan, PpConvs) {
  using names = std::vector<std::string>;
  EXPECT_EQ(plan_of({"-type-attr", "a", "-type-attr", "b"}).settings.pp_convs,
            ocaml::pp_convs(ocaml::Type_attr{names{"a", "b"}}));
  EXPECT_EQ(plan_of({"-type-conv", "", "-deriving-conv", "x"}).settings.pp_convs,
            ocaml::pp_convs(ocaml::Deriving_conv{names{"x"}}));
  EXPECT_EQ(plan_of({"-type-conv", "a,,b,"}).settings.pp_convs,
            ocaml::pp_convs(ocaml::Type_conv{names{"a", "", "b"}}));
  EXPECT_EQ(plan_of({}).settings.pp_convs, ocaml::pp_convs(ocaml::Deriving_conv{}));
}

TEST(Split, FollowsTheStrRules) {
  using og_main::split;
  using names = std::vector<std::string>;
  EXPECT_EQ(split("a,,b,", ","), (names{"a", "", "b"}));
  EXPECT_EQ(split(",,a", ","), (names{"", "a"}));
  EXPECT_EQ(split("", ","), names{});
  EXPECT_EQ(split(" A , B  C ", " *, *| +"), (names{"A", "B", "C"}));
}

}  // namespace
