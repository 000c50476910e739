// Ends at once without writing anything.
int main() {}
