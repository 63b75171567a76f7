#!/usr/bin/env python3
"""Writes the shipped daily and weekly task data sets (content/data/DailyTasks.json and
WeeklyTasks.json): 28 days of daily rounds and a weekly board of seven days.

Kinds rotate so no round repeats a kind and no kind comes back on the next day in the same
place; targets grow a little each week of the month. Run it again after changing the tables."""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")

# kind: (descriptions, base target, growth per week, reward id, reward count, condition)
KINDS = {
    "collect_coins": (["Collect {0} coins", "Pick up {0} coins on the slopes"], 20, 8, "coins", "100 + 20 * playerLevel", ""),
    "sled_distance": (["Sled {0} m", "Cover {0} m downhill"], 600, 250, "coins", "100 + 20 * playerLevel", ""),
    "airtime": (["Stay {0} s in the air", "Fly for {0} s"], 6, 2, "coins", "80 + 20 * playerLevel", ""),
    "air_tricks": (["Do {0} air tricks", "Pull off {0} tricks mid-air"], 2, 1, "gems", "3", ""),
    "ramp_jumps": (["Jump off {0} ramps", "Take {0} ramps"], 3, 1, "coins", "80 + 15 * playerLevel", ""),
    "rocket_use": (["Fire the rocket {0} times", "Boost {0} times"], 2, 1, "coins", "90 + 20 * playerLevel", ""),
    "sling_shot": (["Launch {0} times", "Fire the slingshot {0} times"], 3, 1, "coins", "70 + 15 * playerLevel", ""),
    "speed": (["Reach a speed of {0}", "Hit top speed {0}"], 18, 2, "gems", "2", ""),
    "complete_levels": (["Finish {0} levels", "Reach the finish {0} times"], 2, 1, "tickets", "2", ""),
    "crash_distance": (["Tumble {0} m while crashed", "Slide {0} m after a crash"], 30, 10, "coins", "80 + 15 * playerLevel", ""),
    "touch_flag": (["Touch your best-distance flag {0} times", "Pass your flag {0} times"], 2, 1, "gems", "3", "playerLevel >= 2"),
    "any_upgrade": (["Buy {0} upgrades", "Upgrade anything {0} times"], 2, 1, "gems", "3", "playerLevel >= 2"),
    "sled_upgrade": (["Upgrade your sled"], 1, 0, "coins", "150 + 25 * playerLevel", "playerLevel >= 3"),
    "slingshot_upgrade": (["Upgrade your slingshot"], 1, 0, "coins", "150 + 25 * playerLevel", "playerLevel >= 3"),
    "income_upgrade": (["Upgrade your income"], 1, 0, "coins", "150 + 25 * playerLevel", "playerLevel >= 3"),
    "rocket_upgrade": (["Upgrade your rocket"], 1, 0, "coins", "150 + 25 * playerLevel", "playerLevel >= 3"),
    "spend_coins": (["Spend {0} coins", "Put {0} coins to use"], 300, 200, "gems", "4", "playerLevel >= 2"),
    "open_chest": (["Open {0} chests"], 2, 1, "tickets", "2", ""),
    "triple_it": (["Triple a reward"], 1, 0, "gems", "3", "playerLevel >= 3"),
    "rv_watched": (["Watch {0} videos"], 2, 1, "gems", "3", "playerLevel >= 3"),
    "ads_diamonds": (["Get free diamonds in the shop"], 1, 0, "coins", "150 + 20 * playerLevel", "playerLevel >= 5"),
    # Diamonds are only spent on the winter calendar's missed doors: the goal shows while they are for sale.
    "spend_diamonds": (["Spend {0} diamonds"], 10, 5, "coins", "200 + 20 * playerLevel", "playerLevel >= 5 and canSpendDiamonds == 1"),
    "char_purchase": (["Buy a new rider"], 1, 0, "gems", "10", "playerLevel >= 4 and hasUnlockedAllSkins == 0"),
    "login": (["Play today"], 1, 0, "coins", "60 + 10 * playerLevel", ""),
}

# Kinds of the run come first and most often; the economy kinds mix in.
RUN = ["collect_coins", "sled_distance", "airtime", "air_tricks", "ramp_jumps", "rocket_use", "sling_shot", "speed",
       "complete_levels", "crash_distance", "touch_flag"]
META = ["any_upgrade", "open_chest", "spend_coins", "sled_upgrade", "triple_it", "slingshot_upgrade", "rv_watched",
        "income_upgrade", "spend_diamonds", "rocket_upgrade", "ads_diamonds", "char_purchase"]
CURRENCIES = ["coins", "gems", "coins", "tickets"]


def daily():
    tasks, rounds = [], []
    run_at, meta_at = 0, 0
    for day in range(1, 29):
        week = (day - 1) // 7
        round_count = 3 if day % 7 == 0 else 2
        for r in range(round_count):
            kinds = []
            if r == 0 and day % 3 == 1:
                kinds.append("login")
            while len(kinds) < 3:
                if len(kinds) == 2 and (day + r) % 2 == 0:
                    kind = META[meta_at % len(META)]
                    meta_at += 1
                else:
                    kind = RUN[run_at % len(RUN)]
                    run_at += 1
                if kind not in kinds:
                    kinds.append(kind)
            ids = []
            for i, kind in enumerate(kinds):
                texts, base, growth, reward, count, condition = KINDS[kind]
                target = base + growth * week + (growth // 2 if r > 0 else 0)
                task_id = f"d{day}r{r + 1}_{kind}"
                last = r == round_count - 1 and i == len(kinds) - 1
                tasks.append({
                    "Id": task_id,
                    "Description": texts[(day + r) % len(texts)],
                    "TaskType": kind,
                    "SatisfyValue": target,
                    "RewardId": "chest" if last else reward,
                    "RewardCount": "1" if last else count,
                    "Condition": condition,
                })
                ids.append(task_id)
            amount = 0 if r == round_count - 1 and day % 2 == 0 else 150 + 50 * r + 25 * week
            currency = CURRENCIES[(day + r) % len(CURRENCIES)]
            if currency != "coins":
                amount = 0 if amount == 0 else {"gems": 5, "tickets": 3}[currency] + week
            rounds.append({"Day": day, "TaskIds": ids, "RoundRewardId": currency, "RoundRewardCount": amount})
    return {"Tasks": tasks, "Rounds": rounds}


WEEKLY_KINDS = ["collect_coins", "sled_distance", "air_tricks", "any_upgrade", "rocket_use", "complete_levels", "airtime",
                "open_chest", "ramp_jumps", "spend_coins", "sling_shot", "crash_distance", "triple_it", "touch_flag"]
WEEKLY_TARGETS = {"collect_coins": 150, "sled_distance": 4000, "air_tricks": 12, "any_upgrade": 5, "rocket_use": 10,
                  "complete_levels": 5, "airtime": 40, "open_chest": 3, "ramp_jumps": 20, "spend_coins": 2000,
                  "sling_shot": 20, "crash_distance": 200, "triple_it": 3, "touch_flag": 4}


def weekly():
    with open(os.path.join(ROOT, "content", "data", "WeeklyTasks.json")) as f:
        current = json.load(f)
    days = []
    at = 0
    for day in range(7):
        tasks = [{"Id": "login", "Type": "login", "Description": "Play today", "SatisfyValue": 1, "CurrencyReward": 10,
                  "Condition": ""}]
        for n in range(3):
            kind = WEEKLY_KINDS[at % len(WEEKLY_KINDS)]
            at += 1
            texts = KINDS[kind][0]
            tasks.append({"Id": kind, "Type": kind, "Description": texts[day % len(texts)],
                          "SatisfyValue": WEEKLY_TARGETS[kind], "CurrencyReward": 15 + 5 * n,
                          "Condition": KINDS[kind][5].replace(" and hasUnlockedAllSkins == 0", "")})
        days.append({"DayIndex": day, "Tasks": tasks})
    return {"Enabled": True, "MinLevelToUnlock": current.get("MinLevelToUnlock", 4),
            "Milestones": current["Milestones"], "Days": days}


def write(name, data):
    with open(os.path.join(ROOT, "content", "data", name), "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    write("DailyTasks.json", daily())
    write("WeeklyTasks.json", weekly())
