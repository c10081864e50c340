/* Runs commands in interleaved rounds and prints the wall time of each run:
 *   rounds N DIRECTORY COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
 * Every round runs each command once, in turn, the first one a place later
 * each round, so that no command always runs right after the same other one.
 * Prints one line per round: the nanoseconds of each command, in the order
 * they were given. The commands run in the directory, read /dev/null and
 * write into /dev/null. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static const char *directory;

static long long runOnce(char **argv) {
    long long start = nowNs();
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        exit(2);
    }
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(directory) != 0) _exit(126);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) {
        perror("waitpid");
        exit(2);
    }
    return nowNs() - start;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: rounds N DIRECTORY COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
        return 2;
    }
    int rounds = atoi(argv[1]);
    directory = argv[2];
    char **commands[64];
    int count = 0;
    commands[count++] = argv + 3;
    for (int i = 3; i < argc && count < 64; ++i) {
        if (strcmp(argv[i], "--") != 0) continue;
        argv[i] = NULL;
        commands[count++] = argv + i + 1;
    }
    long long times[64];
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < count; ++k) {
            int c = (r + k) % count;
            times[c] = runOnce(commands[c]);
        }
        for (int c = 0; c < count; ++c) printf(c ? " %lld" : "%lld", times[c]);
        printf("\n");
    }
    return 0;
}
