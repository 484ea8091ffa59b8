// The empty program: what the C++ runtime alone costs in peak memory,
// linked as the programs are and with the runtime linked in.
int main() {}
