/*
 * The main function holds one local count and one printf call.
 */
#include <stdio.h>

int main(void)
{
    int count = 1
    printf("%d\n", count);
    return missing;
}
