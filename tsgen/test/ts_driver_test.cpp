// The ormelts program run in a scratch directory: statuses, messages and files written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "ormel/utf8.h"
#include "ts_process.h"

namespace {

using namespace ts_process;

const std::string usage =
    "Usage: ormelts [--version] [OPTION]... [PATH]...\n"
    "Try 'ormelts --help' for more information.\n";

class Driver : public ::testing::Test {
 protected:
  scratch_dir dir{"ts_driver_test"};
  result run(const std::vector<std::string>& args) { return run_ormelts(dir.path(), args); }
  void schema(const std::string& name, const std::string& text) {
    write_file(dir.path() / name, text);
  }
  bool has(const std::string& name) { return fs::exists(dir.path() / name); }
};

TEST_F(Driver, CommandLineErrors) {
  schema("a.ormel", "type a = int\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--foo"}, "unknown option '--foo'."},
      {{"-v", "a.ormel"}, "unknown option '-v'."},
      {{"--version=yes"}, "option '--version' takes no argument."},
      {{"--version", "--version"}, "option '--version' cannot be repeated."},
      {{"--help", "--bad"}, "unknown option '--bad'."},
      // Paths are checked while the command line is read, before any file is processed.
      {{"--version", "missing.ormel"}, "PATH argument: no 'missing.ormel' file or directory"},
      {{"a.ormel", "missing.ormel"}, "PATH argument: no 'missing.ormel' file or directory"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 124) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ormelts: " + c.message + "\n" + usage);
  }
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.ormel"});
}

TEST_F(Driver, VersionAndNothingToDo) {
  schema("a.ormel", "type a = int\n");
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--version"}, {"--version", "a.ormel"}}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2.9.1\n");
    EXPECT_EQ(r.err, "");
  }
  const auto r = run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.ormel"});
}

TEST_F(Driver, ManualPage) {
  const auto r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::size_t at = 0;
  for (const char* section :
       {"NAME\n       ormelts - Type-safe JSON serializers for TypeScript\n", "\nSYNOPSIS\n",
        "\nDESCRIPTION\n", "\nARGUMENTS\n", "\nOPTIONS\n", "\nEXIT STATUS\n", "\nEXAMPLES\n",
        "\nAUTHORS\n", "\nBUGS\n", "\nSEE ALSO\n       ormelgen"}) {
    const auto found = r.out.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  const std::string sample =
      "       (* Sample ORMEL file sample.ormel *)\n"
      "\n"
      "       type foo = {\n"
      "         name: string;                 (* required field *)\n"
      "         ?description: string option;  (* optional field *)\n"
      "         ~tags: string list;           (* optional with implicit default *)\n"
      "         ~price <ts default=\"0.99\">: float;  (* explicit default *)\n"
      "         items: bar list;\n"
      "       }\n"
      "\n"
      "       (* sum type *)\n"
      "       type bar = [\n"
      "         | Thing <json name=\"thing\"> of int\n"
      "         | Nothing <json name=\"nothing\">\n"
      "       ]\n";
  EXPECT_NE(r.out.find(sample), std::string::npos);
  for (const char* text :
       {"ormelts turns a file containing type definitions into TypeScript code\n"
        "       that reads, writes, and validates JSON data.",
        "PATH\n           Input file in the ORMEL format with the '.ormel' extension",
        "--version\n           Prints the version of ormelts and exits",
        "'sample.ormel' becomes\n       'sample.ts' with the command 'ormelts sample.ormel'."})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(Driver, TheManualSampleCompilesAsDescribed) {
  const auto r = run({"--help"});
  const auto begin = r.out.find("       (* Sample");
  const auto end = r.out.find("\n\nAUTHORS");
  std::string sample;
  std::istringstream lines(r.out.substr(begin, end - begin));
  for (std::string line; std::getline(lines, line);)
    sample += line.substr(std::min<std::size_t>(7, line.size())) + "\n";
  schema("sample.ormel", sample);
  EXPECT_EQ(run({"sample.ormel"}).status, 0);
  EXPECT_TRUE(has("sample.ts"));
}

TEST_F(Driver, WritesIntoTheCurrentDirectory) {
  fs::create_directories(dir.path() / "sub");
  schema("sub/Foo_Bar.ORMEL", "type a = int\n");
  schema("sub/x.ormel", "type a = int\n");
  const auto r = run({"sub/Foo_Bar.ORMEL", "sub/x.ormel"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has("foo_bar.ormel.ts"));
  ASSERT_TRUE(has("x.ts"));
  EXPECT_FALSE(has("sub/x.ts"));
  EXPECT_TRUE(read_file(dir.path() / "x.ts")
                  .starts_with("// Generated by ormelts from type definitions in 'x.ormel'.\n"));
}

TEST_F(Driver, FirstFailureEndsTheRun) {
  schema("a.ormel", "type a = int\n");
  schema("b.ormel", "type b = [ A | A ]\n");
  schema("c.ormel", "type c = int\n");
  const auto r = run({"a.ormel", "b.ormel", "c.ormel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: File \"b.ormel\", line 1, characters 15-16:\n"
            "Multiple definitions of the same variant constructor A\n");
  EXPECT_TRUE(has("a.ts"));
  EXPECT_FALSE(has("b.ts"));
  EXPECT_FALSE(has("c.ts"));
}

TEST_F(Driver, ErrorsOfOneFile) {
  struct Case {
    std::string schema, message;
  };
  const std::vector<Case> cases = {
      {"type b = { x : int\n", "Error: File \"s.ormel\", line 2, characters 0-0:\nExpecting '}'\n"},
      {"type t = int list <ts repr=\"dict\">\n",
       "Error: File \"s.ormel\", line 1, characters 22-33:\nInvalid annotation <ts "
       "repr=\"dict\">\n"},
      {"type t = int <ts default=\"1\">\n",
       "Error: File \"s.ormel\", line 1, characters 17-28:\n"
       "Invalid or misplaced annotation <ts ... default... >\n"},
      {"type t = { a : int list } list\n",
       "Error: File \"s.ormel\", line 1, characters 9-25:\n"
       "not implemented in ormelts: inline records\n"},
      {"type t = int wrap\n",
       "Error: File \"s.ormel\", line 1, characters 8-17:\nnot implemented in ormelts: wrap\n"},
      {"type t = { ~p : t }\n",
       "Error: File \"s.ormel\", line 1, characters 11-17:\n"
       "a default field value must be specified with <ts default=\"...\">\n"},
  };
  for (const auto& c : cases) {
    // A failed generation leaves an older output of the same name as it was.
    write_file(dir.path() / "s.ts", "older\n");
    schema("s.ormel", c.schema);
    const auto r = run({"s.ormel"});
    EXPECT_EQ(r.status, 1) << c.schema;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(read_file(dir.path() / "s.ts"), "older\n");
  }
}

TEST_F(Driver, UnreadableInputsAndUnwritableOutputs) {
  fs::create_directories(dir.path() / "d.ormel");
  auto r = run({"d.ormel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: exception d.ormel: Is a directory\n");
  EXPECT_FALSE(has("d.ts"));

  schema("o.ormel", "type o = int\n");
  fs::create_directories(dir.path() / "o.ts");
  r = run({"o.ormel"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: exception o.ts: Is a directory\n");

  if (::geteuid() != 0) {  // root reads every file
    schema("p.ormel", "type p = int\n");
    ::chmod((dir.path() / "p.ormel").c_str(), 0);
    r = run({"p.ormel"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: exception p.ormel: Permission denied\n");
  }
}

// The version and the manual are output like any other: a failed write is an error.
TEST_F(Driver, FullStandardOutputIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const std::string option : {"--version", "--help"}) {
    const auto err = dir.path() / "err";
    const int status = std::system(
        (std::string("'") + ORMELTS + "' " + option + " > /dev/full 2> '" + err.string() + "'")
            .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << option;
    EXPECT_EQ(read_file(err), "Error: exception standard output: No space left on device\n");
  }
}

// A file that fails to read is an error, not an empty schema.
TEST_F(Driver, ReadErrorsWriteNothing) {
  const auto r = run({"/proc/self/mem"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: exception /proc/self/mem: Input/output error\n");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{});
}

// A write that fails half-way leaves the previous file byte for byte and no temporary file.
TEST_F(Driver, FailedWriteKeepsThePreviousFile) {
  schema("s.ormel", "type s = { a : int; b : string list }\n");
  write_file(dir.path() / "s.ts", "older\n");
  const auto before = listing(dir.path());
  const auto r = run_ormelts(dir.path(), {"s.ormel"}, 1024);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: exception s.ts: File too large\n");
  EXPECT_EQ(read_file(dir.path() / "s.ts"), "older\n");
  EXPECT_EQ(listing(dir.path()), before);
}

// A large output reaches its file while it is made, yet which error a run reports does not
// depend on the output's size: a schema error found after the first part was written, or after
// a write failed, is still the one reported; without one, the write error is. Either way the
// previous file stays.
TEST_F(Driver, LateErrorOfALargeOutput) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "type r" + std::to_string(i) + " = { a : int }\n";
  schema("s.ormel", text);
  ASSERT_EQ(run({"s.ormel"}).status, 0);
  ASSERT_GT(fs::file_size(dir.path() / "s.ts"), 1u << 17);  // goes out in several pieces
  const std::string schema_error =
      "Error: File \"s.ormel\", line 2001, characters 11-17:\n"
      "a default field value must be specified with <ts default=\"...\">\n";
  const struct {
    bool late;
    std::optional<rlim_t> file_size_limit;
    std::string err;
  } cases[] = {
      {false, 1024, "Error: exception s.ts: File too large\n"},
      {true, std::nullopt, schema_error},
      {true, 1024, schema_error},
  };
  write_file(dir.path() / "s.ts", "older\n");
  const auto before = listing(dir.path());
  for (const auto& c : cases) {
    schema("s.ormel", c.late ? text + "type z = { ~p : z }\n" : text);
    const auto r = run_ormelts(dir.path(), {"s.ormel"}, c.file_size_limit);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.path() / "s.ts"), "older\n");
    EXPECT_EQ(listing(dir.path()), before);
  }
}

// Inputs whose outputs would lose a module or a schema stop the run before any file is read
// or written. Each case runs in a fresh folder holding the schemas, the links and an older
// module, all left as they were.
TEST(DriverClashes, RefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> schemas, args;
    std::string message;
    std::vector<std::pair<std::string, std::string>> links = {};  // (link, what it names)
  };
  const std::vector<Case> cases = {
      {{"a/schema.ormel", "b/Schema.ormel"},
       {"a/schema.ormel", "b/Schema.ormel"},
       "'a/schema.ormel' and 'b/Schema.ormel' would both write 'schema.ts'"},
      // The first clash on the command line is the one reported.
      {{"c.ormel", "a/s.ormel", "b/s.ormel", "d/c.ormel"},
       {"c.ormel", "a/s.ormel", "b/s.ormel", "d/c.ormel"},
       "'a/s.ormel' and 'b/s.ormel' would both write 's.ts'"},
      {{"x.ormel", "x.ts"},
       {"x.ormel", "x.ts"},
       "'x.ormel' would write 'x.ts' over the input 'x.ts'"},
      // Names escaped as in the header, on one line: no false "Error:" line.
      {{"a/s\nError: x.ormel", "b/s\nError: x.ormel"},
       {"a/s\nError: x.ormel", "b/s\nError: x.ormel"},
       "'a/s\\nError: x.ormel' and 'b/s\\nError: x.ormel' would both write 's\\nerror: x.ts'"},
      // Read before it is replaced, the schema x.ts would still be lost.
      {{"x.ormel", "x.ts"},
       {"x.ts", "x.ormel"},
       "'x.ormel' would write 'x.ts' over the input 'x.ts'"},
      {{"x.ormel", "x.ts"},
       {"./x.ts", "x.ormel"},
       "'x.ormel' would write 'x.ts' over the input './x.ts'"},
      // An input reached through a link is the file that the link names.
      {{"y.ormel", "y.ts"},
       {"y.ormel", "link"},
       "'y.ormel' would write 'y.ts' over the input 'link'",
       {{"link", "y.ts"}}},
  };
  for (const auto& c : cases) {
    scratch_dir dir("ts_driver_clash");
    for (const auto& name : c.schemas) {
      fs::create_directories((dir.path() / name).parent_path());
      write_file(dir.path() / name, "type t = int\n");
    }
    for (const auto& [link, target] : c.links) fs::create_symlink(target, dir.path() / link);
    write_file(dir.path() / "schema.ts", "older\n");
    const auto before = listing(dir.path());
    const auto r = run_ormelts(dir.path(), c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + c.message + "\n");
    EXPECT_EQ(listing(dir.path()), before) << c.message;
    EXPECT_EQ(read_file(dir.path() / "schema.ts"), "older\n");
    for (const auto& name : c.schemas) EXPECT_EQ(read_file(dir.path() / name), "type t = int\n");
  }
}

// One file named twice writes one module twice: nothing is lost.
TEST_F(Driver, OneFileNamedTwice) {
  schema("a.ormel", "type a = int\n");
  const auto r = run({"a.ormel", "./a.ormel", "a.ormel"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"a.ormel", "a.ts"}));
}

// The header names the input as a literal would, so that no file name ends the comment and
// puts the rest of the name in the module as code; ordinary names stand as they are.
TEST_F(Driver, FileNamesInTheHeader) {
  const struct {
    std::string input, output, named;
  } cases[] = {
      {"y\nexport const injected = 1;\n.ormel", "y\nexport const injected = 1;\n.ts",
       "y\\nexport const injected = 1;\\n.ormel"},
      {"cr\r1.ormel", "cr\r1.ts", "cr\\r1.ormel"},
      {"ls\u2028ps\u2029.ormel", "ls\u2028ps\u2029.ts", "ls\\u2028ps\\u2029.ormel"},
      {"c\x01\x1b\x7f\u0085.ormel", "c\x01\x1b\x7f\u0085.ts", "c\\x01\\x1b\\x7f\\x85.ormel"},
      {"bad\xff\xc3.ormel", "bad\xff\xc3.ts", "bad\\xff\\xc3.ormel"},
      {"it's \\ \"q\"\t.ormel", "it's \\ \"q\"\t.ts", "it\\'s \\\\ \"q\"\t.ormel"},
      {"Caf\u00e9-\u65e5\u672c_1.2.ormel", "caf\u00e9-\u65e5\u672c_1.2.ts",
       "Caf\u00e9-\u65e5\u672c_1.2.ormel"},
  };
  for (const auto& c : cases) {
    schema(c.input, "type t = int\n");
    const auto r = run({c.input});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(has(c.output)) << c.named;
    const auto text = read_file(dir.path() / c.output);
    EXPECT_TRUE(text.starts_with("// Generated by ormelts from type definitions in '" + c.named +
                                 "'.\n//\n// Type-safe translations from/to JSON\n"))
        << text.substr(0, 100);
    EXPECT_TRUE(ormel::utf8::is_valid(text)) << c.named;
  }
}

TEST_F(Driver, DoubleDashEndsOptions) {
  schema("-x.ormel", "type a = int\n");
  const auto r = run({"--", "-x.ormel"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has("-x.ts"));
}

}  // namespace
