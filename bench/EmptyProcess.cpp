// A process that does nothing, linked statically: the least any command-line tool costs to start
// and end on this machine. bench/run.sh times it beside the tools, so the report shows how much
// of each tool's time is the process itself.
int main() {
    return 0;
}
