"""regioncat with stdout and stderr on one pseudo-terminal, as in an interactive shell: the screen that
the terminal shows must have each progress step on a line of its own and the table's header at the
start of its own line, never written onto an open progress line.

  shared_terminal.py REGIONCAT MODEL"""

import fcntl
import os
import pty
import struct
import subprocess
import sys
import termios

COLUMNS = 100


def screen(output, columns):
    """The lines a terminal of `columns` shows for `output`: carriage return, line feed, erase to the end
    of the line (ESC [ K) and wrapping at the right margin, which is all regioncat writes."""
    lines, row, column = [[]], 0, 0
    i = 0
    while i < len(output):
        char = output[i]
        if output.startswith("\x1b[K", i):
            del lines[row][column:]
            i += 3
            continue
        if char == "\r":
            column = 0
        elif char == "\n":
            row += 1
            column = 0
            if row == len(lines):
                lines.append([])
        else:
            if column == columns:
                row, column = row + 1, 0
                if row == len(lines):
                    lines.append([])
            line = lines[row]
            line.extend(" " * (column - len(line)))
            if column < len(line):
                line[column] = char
            else:
                line.append(char)
            column += 1
        i += 1
    return ["".join(line) for line in lines]


def run_on_terminal(arguments):
    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 40, COLUMNS, 0, 0))
    process = subprocess.Popen(
        arguments, stdin=subprocess.DEVNULL, stdout=terminal, stderr=terminal
    )
    os.close(terminal)
    output = b""
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:  # EIO once the program's side is closed
            break
        if not chunk:
            break
        output += chunk
    os.close(controller)
    return process.wait(), output.decode("utf-8")


def main():
    program, model = sys.argv[1:]
    status, output = run_on_terminal([program, model])
    lines = screen(output, COLUMNS)
    failures = []
    if status != 0:
        failures.append(f"exit status {status}")
    headers = [line for line in lines if "bounding regions" in line]
    if len(headers) != 1 or not headers[0].lstrip().startswith("id  dim  tag  bounding regions"):
        failures.append(f"the header does not start its own line: {headers}")
    steps = [line for line in lines if "regioncat:" in line]
    if not steps or any(not line.startswith("regioncat: ") for line in steps):
        failures.append(f"a progress step shares a line: {steps}")
    if not lines[-2].endswith("of dimension 3"):  # the summary, then the empty line after its end
        failures.append(f"the table does not end the output: {lines[-3:]}")
    print("\n".join(lines))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
