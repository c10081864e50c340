/*
 * The main function passes 2 to twice and streams the result.
 */
#include <iostream>

int twice(int n)
{
    return n * factor;
}

int main()
{
    std::cout << twice(2) << std::endl
    return 0;
}
