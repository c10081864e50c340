/* Writes a compiler-like error file of about SIZE bytes:
 *   generate SIZE OUTFILE SOURCE ERRORS
 * Most lines are not error lines for SOURCE: warnings and errors of other
 * files, include chains, source excerpts with line numbers, caret lines, make
 * and linker lines, and lines that name SOURCE with no digit after it.
 * ERRORS error lines for SOURCE ("SOURCE:ROW:COL: error: ...", and Borland-like
 * "Error SOURCE ROW: ...") are spread evenly through the file, the last one
 * being its last line. Lines are 40 to 120 characters, LF-terminated; the
 * output is the same for the same arguments. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long long seed = 88172645463325252ULL;

static unsigned next(void) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return (unsigned)(seed >> 16);
}

static unsigned pick(unsigned n) { return next() % n; }

static const char *words[] = {
    "buffer", "count", "index", "value", "result", "handle", "offset", "length",
    "node", "entry", "table", "state", "queue", "token", "parser", "stream",
};
static const char *dirs[] = {"src", "src/util", "lib/core", "include", "src/net", "third_party/zlib"};
static const char *files[] = {"util", "list", "hash", "alloc", "io", "net", "parse", "main"};
static const char *funcs[] = {"parse_input", "read_block", "init_table", "free_node", "main", "flush_queue"};
static const char *messages[] = {
    "unused variable '%s' [-Wunused-variable]",
    "implicit declaration of function '%s_get' [-Wimplicit-function-declaration]",
    "comparison of integer expressions of different signedness: 'int' and 'size_t'",
    "'%s' may be used uninitialized in this function [-Wmaybe-uninitialized]",
    "passing argument 1 of '%s_put' makes pointer from integer without a cast",
    "control reaches end of non-void function [-Wreturn-type]",
};

static const char *word(void) { return words[pick(sizeof words / sizeof *words)]; }

/* A line that is not an error line for the source file. */
static int plainLine(char *out, int size, const char *source) {
    char msg[160];
    switch (pick(20)) {
    case 0: case 1: case 2: case 3: case 4: case 5:
        snprintf(msg, sizeof msg, messages[pick(6)], word());
        return snprintf(out, size, "%s/%s%u.c:%u:%u: warning: %s", dirs[pick(6)], files[pick(8)],
                        pick(40), 1 + pick(9000), 1 + pick(80), msg);
    case 6: case 7:
        snprintf(msg, sizeof msg, messages[pick(6)], word());
        return snprintf(out, size, "%s/%s%u.c:%u:%u: error: %s", dirs[pick(6)], files[pick(8)], pick(40),
                        1 + pick(9000), 1 + pick(80), msg);
    case 8: case 9: case 10: case 11:
        return snprintf(out, size, "  %5u |     %s = %s_%s(%s, %s + %u);", 1 + pick(9000), word(), word(),
                        word(), word(), word(), pick(64));
    case 12: case 13:
        return snprintf(out, size, "        |     ~~~~~~~~~~~~~~~~~~^~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    case 14:
        return snprintf(out, size, "In file included from %s/%s%u.h:%u, from %s/%s.h:%u,", dirs[pick(6)],
                        files[pick(8)], pick(40), 1 + pick(300), dirs[pick(6)], files[pick(8)], 1 + pick(300));
    case 15:
        /* Names the source file; no digit follows it. */
        return snprintf(out, size, "%s: In function '%s':", source, funcs[pick(6)]);
    case 16:
        return snprintf(out, size, "make[%u]: Entering directory '/home/build/project/%s'", 1 + pick(3),
                        dirs[pick(6)]);
    case 17:
        return snprintf(out, size, "/usr/bin/ld: %s%u.o: in function `%s': undefined reference to `%s_%s'",
                        files[pick(8)], pick(40), funcs[pick(6)], word(), word());
    case 18:
        return snprintf(out, size, "cc -O2 -Wall -Wextra -Iinclude -c -o build/%s%u.o %s/%s%u.c",
                        files[pick(8)], pick(40), dirs[pick(6)], files[pick(8)], pick(40));
    default:
        return snprintf(out, size, "%s: note: each undeclared identifier is reported only once for each %s",
                        source, "function it appears in");
    }
}

static int errorLine(char *out, int size, const char *source, unsigned k) {
    if (k % 3 == 2)
        return snprintf(out, size, "Error %s %u: Undefined symbol '%s_%s' in function %s", source,
                        100 + 37 * k, word(), word(), funcs[pick(6)]);
    return snprintf(out, size, "%s:%u:%u: error: expected ';' before '%s' token", source, 100 + 37 * k,
                    1 + pick(70), word());
}

/* Pads or cuts a line to 40..120 characters. */
static int fit(char *line, int n) {
    int want = 40 + (int)pick(81);
    if (n > 120) n = 120;
    while (n < 40 || (n < want && pick(4) == 0)) line[n++] = ' ', line[n++] = word()[0];
    if (n > 120) n = 120;
    line[n] = '\0';
    return n;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: generate SIZE OUTFILE SOURCE ERRORS\n");
        return 2;
    }
    long long size = atoll(argv[1]);
    const char *source = argv[3];
    unsigned errors = (unsigned)atoi(argv[4]);
    FILE *out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 2;
    }
    static char buffer[1 << 20];
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    long long written = 0;
    unsigned done = 0;
    char line[256];
    while (written < size) {
        int n;
        /* Error k goes in once k/errors of the file is written; the last one ends it. */
        long long due = errors ? size * (done + 1) / errors - 130 : size + 1;
        if (done < errors && written >= due) {
            n = errorLine(line, sizeof line, source, done);
            if (n > 120) n = 120, line[n] = '\0';
            ++done;
        } else {
            n = fit(line, plainLine(line, sizeof line, source));
        }
        fwrite(line, 1, (size_t)n, out);
        fputc('\n', out);
        written += n + 1;
        if (done == errors && errors > 0 && written >= size - 130) break;
    }
    while (done < errors) {
        int n = errorLine(line, sizeof line, source, done++);
        fwrite(line, 1, (size_t)n, out);
        fputc('\n', out);
    }
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 2;
    }
    return 0;
}
