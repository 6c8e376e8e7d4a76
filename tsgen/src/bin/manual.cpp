/*
 * Holds the two fixed texts as raw string literals, so quotes and line breaks are printed just as
 * they stand here, indentation included. Both are views of literals, which last for the whole run.
 * Including the header matters: its extern declarations give these const objects external linkage,
 * and without them each would be local to this file and the users of the texts would not link. The
 * exit statuses listed in the page are set in the main program, so the two have to change
 * together.
 */
#include "manual.h"

namespace ormelts_main {

// The usual sections of a manual page, laid out as `man` shows them in plain text.
const std::string_view manual_page = R"(NAME
       ormelts - Type-safe JSON serializers for TypeScript

SYNOPSIS
       ormelts [--version] [OPTION]... [PATH]...

DESCRIPTION
       ormelts turns a file containing type definitions into TypeScript code
       that reads, writes, and validates JSON data.

ARGUMENTS
       PATH
           Input file in the ORMEL format with the '.ormel' extension

OPTIONS
       --help
           Show this help in plain text and exit.

       --version
           Prints the version of ormelts and exits

EXIT STATUS
       ormelts exits with:

       0   on success, and after --help or --version.

       1   on a schema error, a generation error, or an input or output file
           that cannot be read or written.

       124 on command line parsing errors, among them a PATH that names no
           existing file or directory.

EXAMPLES
       The following is a sample ORMEL file. 'sample.ormel' becomes
       'sample.ts' with the command 'ormelts sample.ormel'.

       (* Sample ORMEL file sample.ormel *)

       type foo = {
         name: string;                 (* required field *)
         ?description: string option;  (* optional field *)
         ~tags: string list;           (* optional with implicit default *)
         ~price <ts default="0.99">: float;  (* explicit default *)
         items: bar list;
       }

       (* sum type *)
       type bar = [
         | Thing <json name="thing"> of int
         | Nothing <json name="nothing">
       ]

AUTHORS
       The ormel developers <ormel-dev@lists.ormel.org>

BUGS
       Report problems on the ormel issue tracker, with the smallest schema
       file that shows them, the command that was run and what it printed.

SEE ALSO
       ormelgen(1), which writes OCaml type definitions, JSON and Biniou
       readers and writers, validators and BuckleScript codecs from the same
       schema files.
)";

// The caller adds no line break after this text, so it has to end with its own. The first line
// repeats the page's synopsis.
const std::string_view usage_hint = R"(Usage: ormelts [--version] [OPTION]... [PATH]...
Try 'ormelts --help' for more information.
)";

}  // namespace ormelts_main
