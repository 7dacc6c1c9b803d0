// regioncat diff OLD NEW: what changed between two models or catalog documents, in any combination.
#pragma once

// Runs the subcommand on its own arguments (argv[0] being "diff") and answers the exit status as
// diff(1) does: 0 the same, 1 different, 2 trouble.
int RunDiffCommand(int argc, char** argv);
