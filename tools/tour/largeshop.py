#!/usr/bin/python3
"""The terminal at a large shop's size, as a cashier meets it: login and the first catalogue,
the selling screen opened and searched, two sync passes (one after the back office changed a
product's stock), and the window's peak memory read after each step. Started by tour.sh:

  tools/tour/tour.sh --steps largeshop.py --sim-args "--products 100000"

Prints "RESULT <name> <value> <unit>" lines; fails when the window passes --max-mb.
"""

import argparse
import sys

from atspi_driver import TourError
from tour import Tour


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return -1.0


class LargeShop(Tour):
    def pid(self):
        with open(self.args.pid_file) as f:
            return int(f.read().strip())

    def result(self, name, value, unit):
        print("RESULT %s %.1f %s" % (name, value, unit), flush=True)

    def pass_from_dashboard(self):
        d = self.driver
        passes = d.log_count("SyncService: Products ", prefix=True)
        d.press("Sync Now")
        d.wait_until(lambda: d.log_count("SyncService: Products ", prefix=True) > passes, 300, "the sync pass")
        d.wait_until(lambda: d.exists("Sync Now", "push button"), 120, "the sync card to settle")

    def run(self):
        d = self.driver
        d.wait_line("Screen: Login", timeout=120)
        d.attach()
        self.find_window()
        d.find("LOGIN TO ACCOUNT", timeout=60)
        d.type_into("Username", self.args.user)
        d.type_into("Password", self.args.password)
        d.press("LOGIN TO ACCOUNT")
        d.wait_line("Screen: Dashboard drawn", timeout=600)
        d.find("Point of Sale", timeout=60)
        self.shot("large-01-dashboard", 1.0)
        self.result("window_peak_after_first_catalogue", peak_mb(self.pid()), "MB")

        d.press("Point of Sale")
        d.wait_until(lambda: d.exists("Open Register & Start Selling") or d.exists("Direct Cash", "push button"),
                     120, "the selling screen or the register")
        if d.exists("Open Register & Start Selling"):
            d.type_into("Starting Cash", "1000")
            d.press("Open Register & Start Selling")
        d.wait_until(lambda: d.exists("Direct Cash", "push button"), 120, "the selling screen")
        d.type_into("Search by product name, SKU, or barcode...", "exercise")
        self.shot("large-02-pos-search", 1.5)
        self.result("window_peak_after_selling_screen", peak_mb(self.pid()), "MB")
        d.type_into("Search by product name, SKU, or barcode...", "")
        self.back_to_dashboard("Direct Cash")

        self.pass_from_dashboard()
        # The back office sells elsewhere: one page of the catalogue changes.
        self.admin("POST", "/__admin/stock", {"product_id": 2, "qty": 3, "location_id": 1})
        self.pass_from_dashboard()
        self.shot("large-03-dashboard-after-passes", 1.0)
        peak = peak_mb(self.pid())
        self.result("window_peak_after_two_passes", peak, "MB")
        if self.args.max_mb and peak > self.args.max_mb:
            raise TourError("the window peaked at %.1f MB, over %.1f MB" % (peak, self.args.max_mb))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sim-url", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--pid-file", required=True)
    parser.add_argument("--sim-pid", type=int)
    parser.add_argument("--sim-program")
    parser.add_argument("--max-mb", type=float, default=350.0)
    args = parser.parse_args()
    shop = LargeShop(args)
    try:
        shop.run()
    except (TourError, OSError) as error:
        print("tour: FAILED: %s" % error, file=sys.stderr, flush=True)
        return 1
    shop.say("large shop steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
