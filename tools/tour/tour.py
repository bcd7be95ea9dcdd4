#!/usr/bin/python3
"""The tour's steps: goes through the running terminal as a person would, through its
accessibility tree, and saves a screenshot of each screen. Started by tour.sh inside the
terminal's own D-Bus session; exits non-zero with a message at the first step that fails.

  tour.py --log FILE --out DIR --sim-url URL --user NAME --password PASSWORD
"""

import argparse
import json
import os
import subprocess
import sys
import time
import urllib.request

import audit
from atspi_driver import Driver, TourError

WINDOW_TITLE = "Brimtel Desktop POS"
PROGRAM = "brimtel-pos"


class Tour:
    def __init__(self, args):
        self.args = args
        self.driver = Driver(PROGRAM, args.log)
        self.window = None

    def say(self, text):
        print("tour: " + text, flush=True)

    # --- Screenshots and the simulator -----------------------------------------------------

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % WINDOW_TITLE],
                             capture_output=True, text=True, timeout=30)
        ids = out.stdout.split()
        if not ids:
            raise TourError("no window titled %r appeared" % WINDOW_TITLE)
        self.window = ids[0]
        # The pointer rests off the window (no hover effects); the keyboard goes to the window.
        subprocess.run(["xdotool", "mousemove", "1910", "1070"], check=False)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False, timeout=10)

    def shot(self, name, settle=0.8):
        time.sleep(settle)
        path = os.path.join(self.args.out, name + ".png")
        subprocess.run(["import", "-window", self.window, path], check=True)
        self.say("screenshot " + path)

    def admin(self, method, path, body=None):
        """The simulator's admin API (loopback only, with the key tour.sh gave it)."""
        data = json.dumps(body).encode() if body is not None else b""
        request = urllib.request.Request(self.args.sim_url + path, data=data, method=method,
                                         headers={"X-Admin-Key": os.environ["BRIMTEL_SIM_ADMIN_KEY"],
                                                  "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            if answer.status // 100 != 2:
                raise TourError("the simulator refused %s %s" % (method, path))

    def check(self, screen):
        """The accessibility audit of the screen on show."""
        self.say("%d controls named and operable on %s" % (audit.audit(self.driver, screen), screen))

    def admin_get(self, path):
        request = urllib.request.Request(self.args.sim_url + path, method="GET",
                                         headers={"X-Admin-Key": os.environ["BRIMTEL_SIM_ADMIN_KEY"]})
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.loads(answer.read().decode())

    # --- Steps -----------------------------------------------------------------------------

    def login(self):
        d = self.driver
        d.wait_line("Screen: Login", timeout=60)
        d.attach()
        self.find_window()
        d.find("LOGIN TO ACCOUNT", timeout=30)
        self.shot("01-login", 1.0)
        self.check("the login screen")
        audit.tab_order(d, "Username", ["Password", "Remember Me", "LOGIN TO ACCOUNT"])
        d.type_into("Username", self.args.user)
        d.type_into("Password", self.args.password)
        d.press("Remember Me", role="check box")
        # The catalogue answers late while the first synchronisation runs, so its screen stays
        # long enough to be seen (on loopback it would be gone before its badge has faded in).
        self.admin("POST", "/__admin/faults",
                   {"kind": "delay", "path": "/connector/api/product", "delay_ms": 2500})
        d.press("LOGIN TO ACCOUNT")
        d.wait_line("Screen: Initial Sync", timeout=30)
        self.shot("02-initial-sync", 1.4)
        d.wait_line("Screen: Dashboard", timeout=90)
        self.admin("DELETE", "/__admin/faults")
        d.wait_line("Screen: Dashboard drawn", timeout=15)
        d.find("Inventory", timeout=15)
        self.shot("03-dashboard", 1.0)
        self.check("the dashboard")

    def back_to_dashboard(self, leaving):
        """Presses the screen's back arrow and waits until the dashboard's actions show again."""
        d = self.driver
        d.press("Back")
        d.wait_until(lambda: d.exists("Inventory", "push button") and not d.exists(leaving),
                     15, "the dashboard after the back arrow")

    def inventory(self):
        d = self.driver
        d.press("Inventory")
        d.wait_line("Screen: Inventory", timeout=15)
        d.type_into("Search products...", "rice")
        self.shot("04-inventory-search", 1.2)
        self.check("the inventory")
        self.back_to_dashboard("Search products...")
        self.shot("05-dashboard-after-inventory")

    def settings(self):
        d = self.driver
        d.press("Settings")
        d.wait_line("Screen: Settings", timeout=15)
        d.find("Save", timeout=10)
        self.shot("06-settings", 1.0)
        self.check("the settings")
        self.back_to_dashboard("Save")
        self.shot("07-dashboard-after-settings")

    def product_cards(self):
        """The product cards in view that can be pressed (their description tells the stock)."""
        return [node for node in self.driver.find_all(role="push button", enabled=True)
                if "Stock: " in (node.description or "")]

    def point_of_sale(self):
        d = self.driver
        shop = self.admin_get("/__admin/shop")
        first = next(p for p in shop["products"] if p.get("category"))
        category = first["category"]["name"]
        word = first["name"].split()[0]

        d.press("Point of Sale")
        d.wait_line("Screen: POS", timeout=15)
        d.find("All Categories", timeout=30)
        d.type_into("Search by product name, SKU, or barcode...", word.lower())
        d.wait_until(lambda: self.product_cards(), 15, "cards for the search %r" % word)
        self.shot("08-pos-search", 1.0)
        # Emptied as a cashier would; "Clear" alone would also name the footer's button.
        d.type_into("Search by product name, SKU, or barcode...", "")
        d.press(category)
        d.wait_until(lambda: len(self.product_cards()) >= 2, 15, "two cards in the category %r" % category)
        cards = self.product_cards()
        d.press(node=cards[0])
        d.press(node=cards[1])
        d.wait_until(lambda: len(d.find_all(name="Increase", role="push button")) >= 2, 10, "two cart lines")
        d.press("Increase")
        d.press("Discounts")
        d.find("Order Discount", timeout=10)
        d.press("Percent (%)")
        d.type_into("Percentage", "10")
        self.shot("09-pos-discount", 0.6)
        d.press("Apply Discount")
        d.wait_until(lambda: not d.exists("Apply Discount"), 10, "the discount dialog to close")
        d.press("Order Tax")
        d.find("Select Tax Rate", timeout=10)
        d.press("VAT", role="radio button")
        d.press("Apply Tax")
        d.wait_until(lambda: not d.exists("Apply Tax"), 10, "the tax dialog to close")
        self.shot("10-pos-cart", 1.0)
        self.back_to_dashboard("Discounts")

    def run(self):
        self.login()
        self.inventory()
        self.settings()
        self.point_of_sale()
        if self.driver.log_count("Screen: Login") != 1:
            raise TourError("the login screen came back during the tour")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sim-url", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()
    tour = Tour(args)
    try:
        tour.run()
    except (TourError, subprocess.SubprocessError, OSError) as error:
        print("tour: FAILED: %s" % error, file=sys.stderr, flush=True)
        if tour.window:
            subprocess.run(["import", "-window", tour.window, os.path.join(args.out, "failed.png")], check=False)
            print("tour: screen at the failure: %s" % os.path.join(args.out, "failed.png"), file=sys.stderr)
        return 1
    tour.say("steps passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
